<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>卡一版本:</source>
        <translation>Card 1 version:</translation>
    </message>
    <message>
        <source>卡二版本:</source>
        <translation>Card 2 version:</translation>
    </message>
</context>
<context>
    <name>AdminDoalog</name>
    <message>
        <source>登录</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>密码输入错误！</source>
        <translation>Wrong password!</translation>
    </message>
    <message>
        <source>用户密码修改成功，请重新登录！</source>
        <translation>Password changed, please log in again!</translation>
    </message>
    <message>
        <source>不能修改用户密码！</source>
        <translation>The password cannot be changed!</translation>
    </message>
    <message>
        <source>用户名:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>管理员</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>技术员</source>
        <translation>Technician</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>密码:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Enter the password</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>新密码:</source>
        <translation>New password:</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>确认新密码:</source>
        <translation>Confirm new password:</translation>
    </message>
</context>
<context>
    <name>ArrayProcessingDialog</name>
    <message>
        <source>阵列加工设置</source>
        <translation>Array Processing</translation>
    </message>
    <message>
        <source>阵列距离(mm)</source>
        <translation>Array spacing (mm)</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>AutoGalvoCaliDialog</name>
    <message>
        <source>自动振镜校正</source>
        <translation>Auto galvo calibration</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>理论坐标</source>
        <translation>Nominal</translation>
    </message>
    <message>
        <source>实际坐标</source>
        <translation>Actual</translation>
    </message>
    <message>
        <source>偏移量</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>校正点数:</source>
        <translation>Grid:</translation>
    </message>
    <message>
        <source>最大偏差:</source>
        <translation>Max. deviation:</translation>
    </message>
    <message>
        <source>跳过出光</source>
        <translation>Skip laser</translation>
    </message>
    <message>
        <source>开始校正</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>移到选中项</source>
        <translation>Go to selected</translation>
    </message>
    <message>
        <source>识别</source>
        <translation>Recognise</translation>
    </message>
    <message>
        <source>生成校正文件</source>
        <translation>Make correction file</translation>
    </message>
    <message>
        <source>应用校正文件</source>
        <translation>Apply correction file</translation>
    </message>
    <message>
        <source>选择文件夹</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>相机</source>
        <translation>Camera</translation>
    </message>
</context>
<context>
    <name>BuildModel</name>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>构建</source>
        <translation>Build</translation>
    </message>
    <message>
        <source>定位点</source>
        <translation>Locating point</translation>
    </message>
    <message>
        <source>参照点</source>
        <translation>Reference point</translation>
    </message>
    <message>
        <source>低</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>全不选</source>
        <translation>Select none</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>创建模型</source>
        <translation>Create model</translation>
    </message>
    <message>
        <source>没有轮廓!</source>
        <translation>No contours!</translation>
    </message>
    <message>
        <source>没有轮廓或没有选中!</source>
        <translation>No contours, or none selected!</translation>
    </message>
    <message>
        <source>至少保留一条轮廓!</source>
        <translation>Keep at least one contour!</translation>
    </message>
    <message>
        <source>是否启用辅助定位</source>
        <translation>Use assisted locating?</translation>
    </message>
    <message>
        <source>定位失败!</source>
        <translation>Locating failed!</translation>
    </message>
    <message>
        <source>No Contours!</source>
        <translation>No Contours!</translation>
    </message>
    <message>
        <source>模型名称只能是文件名</source>
        <translation>The model name must be a plain file name</translation>
    </message>
</context>
<context>
    <name>CDahengGalaxy</name>
    <message>
        <source>加载大恒相机库失败</source>
        <translation>The Daheng camera library could not be loaded</translation>
    </message>
    <message>
        <source>大恒相机库初始化失败：%1</source>
        <translation>The Daheng camera library could not be initialised: %1</translation>
    </message>
    <message>
        <source>大恒相机库释放失败：%1</source>
        <translation>The Daheng camera library could not be released: %1</translation>
    </message>
    <message>
        <source>相机[%1]没有数据流，不能取图</source>
        <translation>Camera [%1] has no data stream; no picture can be taken</translation>
    </message>
    <message>
        <source>相机[%1]不可用：%2</source>
        <translation>Camera [%1] is not available: %2</translation>
    </message>
    <message>
        <source>相机[%1]释放出错：%2</source>
        <translation>Camera [%1] could not be released: %2</translation>
    </message>
</context>
<context>
    <name>CFlyScan2DMgr</name>
    <message>
        <source>Failed to initiate 2D Fly cutting</source>
        <translation>Failed to initiate 2D Fly cutting</translation>
    </message>
    <message>
        <source>Layer:%1 Data preparation successful</source>
        <translation>Layer:%1 Data preparation successful</translation>
    </message>
    <message>
        <source>Data planning failed, please check the parameters</source>
        <translation>Data planning failed, please check the parameters</translation>
    </message>
</context>
<context>
    <name>CardConfigDialog</name>
    <message>
        <source>多卡配置</source>
        <translation>Multi-card settings</translation>
    </message>
    <message>
        <source>加工模式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>振镜</source>
        <translation>Galvo</translation>
    </message>
    <message>
        <source>电机 + 振镜</source>
        <translation>Motor + galvo</translation>
    </message>
    <message>
        <source>路径画圆</source>
        <translation>Path circles</translation>
    </message>
    <message>
        <source>单卡</source>
        <translation>One card</translation>
    </message>
    <message>
        <source>多卡</source>
        <translation>Two cards</translation>
    </message>
    <message>
        <source>电机参数设置</source>
        <translation>Motor parameters</translation>
    </message>
    <message>
        <source>平台原点设置</source>
        <translation>Platform origin</translation>
    </message>
    <message>
        <source>IO状态</source>
        <translation>IO state</translation>
    </message>
    <message>
        <source>IO设置</source>
        <translation>IO settings</translation>
    </message>
    <message>
        <source>卡1</source>
        <translation>Card 1</translation>
    </message>
    <message>
        <source>卡2</source>
        <translation>Card 2</translation>
    </message>
    <message>
        <source>板卡通讯</source>
        <translation>Card link</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>通讯参数</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>通讯端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>限位</source>
        <translation>Limits</translation>
    </message>
    <message>
        <source>正限位</source>
        <translation>Limit+</translation>
    </message>
    <message>
        <source>原点 </source>
        <translation>Home </translation>
    </message>
    <message>
        <source>负限位</source>
        <translation>Limit-</translation>
    </message>
    <message>
        <source>报警 </source>
        <translation>Alarm </translation>
    </message>
    <message>
        <source>电机配置</source>
        <translation>Motor roles</translation>
    </message>
    <message>
        <source>%1轴</source>
        <translation>Axis %1</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>振镜配置</source>
        <translation>Galvo heads</translation>
    </message>
    <message>
        <source>单振镜</source>
        <translation>Single galvo</translation>
    </message>
    <message>
        <source>双振镜</source>
        <translation>Double galvo</translation>
    </message>
    <message>
        <source>振镜校正</source>
        <translation>Galvo calibration</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>连接丢失</source>
        <translation>Link lost</translation>
    </message>
    <message>
        <source>自动校正</source>
        <translation>Auto calibration</translation>
    </message>
</context>
<context>
    <name>CardLink</name>
    <message>
        <source>%1加载失败：%2</source>
        <translation>Loading %1 failed: %2</translation>
    </message>
    <message>
        <source>%1加载失败：在以下目录和系统库路径（LD_LIBRARY_PATH）中都没有找到。
%2</source>
        <translation>Loading %1 failed: it is found neither in these folders nor on the system library path (LD_LIBRARY_PATH).
%2</translation>
    </message>
</context>
<context>
    <name>Connector</name>
    <message>
        <source>驱动器报警</source>
        <translation>Driver alarm</translation>
    </message>
    <message>
        <source>到达正限位</source>
        <translation>Reaching the positive limit</translation>
    </message>
    <message>
        <source>到达负限位</source>
        <translation>Reaching the negative limit position</translation>
    </message>
</context>
<context>
    <name>CraftDockedDialog</name>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>停靠</source>
        <translation>Dock</translation>
    </message>
    <message>
        <source>要使用绝对位置请在目标点右键</source>
        <translation>For an absolute position, right-click the target point</translation>
    </message>
    <message>
        <source>相对位置</source>
        <translation>Relative position</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CrashHandler</name>
    <message>
        <source>错误提示</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>当前程序遇到异常.
  异常文件:%1</source>
        <translation>The program hit an unexpected fault.
  Dump file: %1</translation>
    </message>
</context>
<context>
    <name>CutBeforeDialog</name>
    <message>
        <source>设置已加工</source>
        <translation>Set processed</translation>
    </message>
    <message>
        <source>已加工数量</source>
        <translation>Pieces processed</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CutRangeDialog</name>
    <message>
        <source>平台范围</source>
        <translation>Platform Range</translation>
    </message>
    <message>
        <source>切割范围</source>
        <translation>Cutting range</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>上下料位置</source>
        <translation>Loading and unloading positions</translation>
    </message>
    <message>
        <source>到上料位</source>
        <translation>To loading</translation>
    </message>
    <message>
        <source>到下料位</source>
        <translation>To unloading</translation>
    </message>
    <message>
        <source>定位点</source>
        <translation>Locating point</translation>
    </message>
    <message>
        <source>到定位点</source>
        <translation>To locating point</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>CuttingThreadContorls</name>
    <message>
        <source>平台移动未到位,停止加工!</source>
        <translation>The platform did not reach its position; processing stopped!</translation>
    </message>
    <message>
        <source>没有加工数据,不允许加工!!</source>
        <translation>No data to process; processing is not allowed!!</translation>
    </message>
    <message>
        <source>超出切割范围,不允许加工!</source>
        <translation>Outside the cutting range; processing is not allowed!</translation>
    </message>
    <message>
        <source>钻孔失败,停止加工!</source>
        <translation>Drilling failed; processing stopped!</translation>
    </message>
    <message>
        <source>加工未完成, 未加工的阵列单元: %1</source>
        <translation>Processing not complete; array cells not processed: %1</translation>
    </message>
    <message>
        <source>加工完成: %1 个图形, 用时 %2</source>
        <translation>Job done: %1 shapes in %2</translation>
    </message>
    <message>
        <source>没有电机配置为%1轴, 平台不能移动, 停止加工!</source>
        <translation>No motor has the %1 axis role; the platform cannot move. Processing stopped!</translation>
    </message>
    <message>
        <source>平台移动失败,停止加工!</source>
        <translation>The platform move failed; processing stopped!</translation>
    </message>
    <message>
        <source>图纸中没有图形。</source>
        <translation>The drawing holds no shapes.</translation>
    </message>
    <message>
        <source>笔号0的图形不加工 (笔号0不参与加工, 请给图形选另一个笔号)。</source>
        <translation>The shapes on pen 0 are not processed (pen 0 never is; give the shapes another pen).</translation>
    </message>
    <message>
        <source>笔号%1未勾选“该层是否加工” (工艺, 钻孔参数设置)。</source>
        <translation>Pen %1: “Process this layer” is not ticked (Process, Drilling parameters).</translation>
    </message>
    <message>
        <source>笔号%1: 已勾选“选择加工”, 但没有选中的图形。</source>
        <translation>Pen %1: “Selected only” is ticked, but no shape is selected.</translation>
    </message>
    <message>
        <source>(%1,%2): 图形 X %3 至 %4, Y %5 至 %6 超出切割范围 X %7 至 %8, Y %9 至 %10</source>
        <translation>(%1,%2): the shapes, X %3 to %4, Y %5 to %6, lie outside the cutting range X %7 to %8, Y %9 to %10</translation>
    </message>
    <message>
        <source>(%1,%2): 抓靶失败</source>
        <translation>(%1,%2): the marks were not found</translation>
    </message>
    <message>
        <source>板卡%1连接丢失(无应答), 加工失败!</source>
        <translation>Card %1 link lost (no reply), the job failed!</translation>
    </message>
    <message>
        <source>加工已停止: 已加工 %1 个图形, 用时 %2</source>
        <translation>Processing stopped: %1 shapes processed, in %2</translation>
    </message>
</context>
<context>
    <name>DatumSettingDialog</name>
    <message>
        <source>位置坐标基准</source>
        <translation>Position Datum</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DeviationSetting</name>
    <message>
        <source>偏位设定</source>
        <translation>Head Offsets</translation>
    </message>
    <message>
        <source>Y1工位</source>
        <translation>Station Y1</translation>
    </message>
    <message>
        <source>Y2工位</source>
        <translation>Station Y2</translation>
    </message>
    <message>
        <source> X偏位</source>
        <translation> X offset</translation>
    </message>
    <message>
        <source>Y偏位</source>
        <translation>Y offset</translation>
    </message>
    <message>
        <source>旋转角</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>头</source>
        <translation>Head </translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DrawCodeDialog</name>
    <message>
        <source>条码</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>内容 :</source>
        <translation>Content :</translation>
    </message>
    <message>
        <source>字体 :</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>宽度:</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>长度:</source>
        <translation>Length:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DrawHatchDialog</name>
    <message>
        <source>填充</source>
        <translation>Hatch</translation>
    </message>
    <message>
        <source>单向填充</source>
        <translation>One-way lines</translation>
    </message>
    <message>
        <source>双向填充</source>
        <translation>Two-way lines</translation>
    </message>
    <message>
        <source>弓形填充</source>
        <translation>Bow lines</translation>
    </message>
    <message>
        <source>回形填充</source>
        <translation>Concentric rings</translation>
    </message>
    <message>
        <source>螺旋线填充</source>
        <translation>Spiral</translation>
    </message>
    <message>
        <source>使能轮廓</source>
        <translation>Contour</translation>
    </message>
    <message>
        <source>轮廓优先</source>
        <translation>Contour first</translation>
    </message>
    <message>
        <source>螺旋填充方向</source>
        <translation>Spiral direction</translation>
    </message>
    <message>
        <source>由外向内</source>
        <translation>Outside in</translation>
    </message>
    <message>
        <source>由内向外</source>
        <translation>Inside out</translation>
    </message>
    <message>
        <source>向内再向外</source>
        <translation>In, then out</translation>
    </message>
    <message>
        <source>向外再向内</source>
        <translation>Out, then in</translation>
    </message>
    <message>
        <source>独立图形填充</source>
        <translation>Hatch each shape</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>角度:</source>
        <translation>Angle:</translation>
    </message>
    <message>
        <source>度</source>
        <translation>°</translation>
    </message>
    <message>
        <source>线间距:</source>
        <translation>Spacing:</translation>
    </message>
    <message>
        <source>毫米</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>圈数:</source>
        <translation>Rings:</translation>
    </message>
    <message>
        <source>圈</source>
        <translation>rings</translation>
    </message>
    <message>
        <source>删除填充</source>
        <translation>Remove hatch</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>完成填充</source>
        <translation>Hatch done</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DrawTextDialog</name>
    <message>
        <source>添加文字</source>
        <translation>Add text</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>中下</source>
        <translation>Bottom centre</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>左中</source>
        <translation>Middle left</translation>
    </message>
    <message>
        <source>中心</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>右中</source>
        <translation>Middle right</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>中上</source>
        <translation>Top centre</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>内容 :</source>
        <translation>Content :</translation>
    </message>
    <message>
        <source>字体 :</source>
        <translation>Font :</translation>
    </message>
    <message>
        <source>高度(mm):</source>
        <translation>Height(mm):</translation>
    </message>
    <message>
        <source>对齐:</source>
        <translation>Anchor:</translation>
    </message>
    <message>
        <source>字间距:</source>
        <translation>Spacing:</translation>
    </message>
    <message>
        <source>预览:</source>
        <translation>Preview:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DrillOneEntThread</name>
    <message>
        <source>图层%1 振镜头%2 第%3步: %4</source>
        <translation>Layer %1, head %2, step %3: %4</translation>
    </message>
    <message>
        <source>频率须大于0</source>
        <translation>the frequency must be above 0</translation>
    </message>
    <message>
        <source>Z轴速度须大于0</source>
        <translation>the Z speed must be above 0</translation>
    </message>
    <message>
        <source>速度须大于0</source>
        <translation>the speed must be above 0</translation>
    </message>
    <message>
        <source>图形长度须大于0</source>
        <translation>the outline length must be above 0</translation>
    </message>
</context>
<context>
    <name>DrillParameter</name>
    <message>
        <source>钻孔参数</source>
        <translation>Drilling parameters</translation>
    </message>
    <message>
        <source>笔号</source>
        <translation>Pen </translation>
    </message>
    <message>
        <source>振镜头1</source>
        <translation>Galvo head 1</translation>
    </message>
    <message>
        <source>振镜头2</source>
        <translation>Galvo head 2</translation>
    </message>
    <message>
        <source>振镜头3</source>
        <translation>Galvo head 3</translation>
    </message>
    <message>
        <source>振镜头4</source>
        <translation>Galvo head 4</translation>
    </message>
    <message>
        <source>该层是否加工</source>
        <translation>Process this layer</translation>
    </message>
    <message>
        <source>加工模式:</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>振镜</source>
        <translation>Galvo</translation>
    </message>
    <message>
        <source>大幅面</source>
        <translation>Large format</translation>
    </message>
    <message>
        <source>二维飞行</source>
        <translation>2-D flying</translation>
    </message>
    <message>
        <source>启用沉孔</source>
        <translation>Counterbore</translation>
    </message>
    <message>
        <source>加工参数</source>
        <translation>Process values</translation>
    </message>
    <message>
        <source>速度(mm/s):</source>
        <translation>Speed (mm/s):</translation>
    </message>
    <message>
        <source>功率(%):</source>
        <translation>Power (%):</translation>
    </message>
    <message>
        <source>频率(KHz):</source>
        <translation>Freq. (kHz):</translation>
    </message>
    <message>
        <source>脉冲宽度(ns):</source>
        <translation>Pulse width (ns):</translation>
    </message>
    <message>
        <source>跳转速度(mm/s):</source>
        <translation>Jump (mm/s):</translation>
    </message>
    <message>
        <source>跳转延时(us):</source>
        <translation>Jump delay (us):</translation>
    </message>
    <message>
        <source>开光延时(us):</source>
        <translation>On delay (us):</translation>
    </message>
    <message>
        <source>关光延时(us):</source>
        <translation>Off delay (us):</translation>
    </message>
    <message>
        <source>拐角延时(us):</source>
        <translation>Corner delay (us):</translation>
    </message>
    <message>
        <source>结束延时(us):</source>
        <translation>End delay (us):</translation>
    </message>
    <message>
        <source>飞行参数</source>
        <translation>Flying values</translation>
    </message>
    <message>
        <source>Z轴参数</source>
        <translation>Z axis</translation>
    </message>
    <message>
        <source>起始位置(mm):</source>
        <translation>Start (mm):</translation>
    </message>
    <message>
        <source>层数:</source>
        <translation>Layers:</translation>
    </message>
    <message>
        <source>进给高度(mm):</source>
        <translation>Feed (mm):</translation>
    </message>
    <message>
        <source>玻璃厚度(mm):</source>
        <translation>Glass (mm):</translation>
    </message>
    <message>
        <source>大幅面参数</source>
        <translation>Large format</translation>
    </message>
    <message>
        <source>加工速度(mm/s):</source>
        <translation>Speed (mm/s):</translation>
    </message>
    <message>
        <source>线宽(mm):</source>
        <translation>Width (mm):</translation>
    </message>
    <message>
        <source>加速度(mm/s^2):</source>
        <translation>Accel. (mm/s^2):</translation>
    </message>
    <message>
        <source>沉孔参数</source>
        <translation>Counterbore</translation>
    </message>
    <message>
        <source>层一直径:</source>
        <translation>1st dia.:</translation>
    </message>
    <message>
        <source>层一层高:</source>
        <translation>1st height:</translation>
    </message>
    <message>
        <source>层二层高:</source>
        <translation>2nd height:</translation>
    </message>
    <message>
        <source>层二直径:</source>
        <translation>2nd dia.:</translation>
    </message>
    <message>
        <source>参数验证</source>
        <translation>Check values</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>“保存”把参数存入本机的设置, 下次启动仍在。图纸的参数在保存图纸时 (文件 › 另存为...) 存入图纸旁的 .ini 文件, 打开图纸时读回, 取代本机的参数。</source>
        <translation>“Save” keeps the parameters in this machine&apos;s settings, for the next start too. A drawing keeps its own when it is saved (File › Save as...), in the .ini file beside it; opening the drawing reads them back in place of this machine&apos;s.</translation>
    </message>
</context>
<context>
    <name>EditCurseChart</name>
    <message>
        <source>工艺</source>
        <translation>Process </translation>
    </message>
    <message>
        <source>速度-功率/频率 图表(</source>
        <translation> speed-power/frequency chart (</translation>
    </message>
    <message>
        <source>点)</source>
        <translation> points)</translation>
    </message>
    <message>
        <source>速度/功率</source>
        <translation>Speed/Power</translation>
    </message>
    <message>
        <source>速度/频率</source>
        <translation>Speed/Frequency</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>绝对值显示</source>
        <translation>Absolute values</translation>
    </message>
    <message>
        <source>平滑方式</source>
        <translation>Smoothing</translation>
    </message>
    <message>
        <source>分段</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>线性</source>
        <translation>Linear</translation>
    </message>
    <message>
        <source>平滑</source>
        <translation>Smooth</translation>
    </message>
    <message>
        <source>双击删除或添加</source>
        <translation>Double-click to delete or add</translation>
    </message>
    <message>
        <source>保存到文件</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>从文件读取</source>
        <translation>Load from file</translation>
    </message>
    <message>
        <source>复制到</source>
        <translation>Copy to </translation>
    </message>
    <message>
        <source>功率</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>EditMirrorDialog</name>
    <message>
        <source>镜像</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>水平</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>垂直</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditRegularArray</name>
    <message>
        <source>阵列</source>
        <translation>Array</translation>
    </message>
    <message>
        <source>行数</source>
        <translation>Rows</translation>
    </message>
    <message>
        <source>行距</source>
        <translation>Row span</translation>
    </message>
    <message>
        <source>列数</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>列距</source>
        <translation>Column span</translation>
    </message>
    <message>
        <source>间距</source>
        <translation>Gap</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>向左</source>
        <translation>Leftwards</translation>
    </message>
    <message>
        <source>向右</source>
        <translation>Rightwards</translation>
    </message>
    <message>
        <source>向上</source>
        <translation>Upwards</translation>
    </message>
    <message>
        <source>向下</source>
        <translation>Downwards</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>EditRotationDialog</name>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditScaleDialog</name>
    <message>
        <source>缩放</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>倍数</source>
        <translation>Factor</translation>
    </message>
    <message>
        <source>等比</source>
        <translation>Keep ratio</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditShearDialog</name>
    <message>
        <source>倾斜</source>
        <translation>Shear</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EditTranslateDialog</name>
    <message>
        <source>平移</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FileFilters</name>
    <message>
        <source>所有文件</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>files</translation>
    </message>
    <message>
        <source>OVCut文件</source>
        <translation>OVCut files</translation>
    </message>
    <message>
        <source>DXF文件</source>
        <translation>DXF files</translation>
    </message>
    <message>
        <source>OVCut曲线点文件</source>
        <translation>OVCut CursePoints</translation>
    </message>
    <message>
        <source>OVCut工艺库文件</source>
        <translation>OVCut Store</translation>
    </message>
    <message>
        <source>csv文件</source>
        <translation>csv File</translation>
    </message>
</context>
<context>
    <name>Fly2DCutDialog</name>
    <message>
        <source>飞行参数Fly</source>
        <translation>Flying parameters</translation>
    </message>
</context>
<context>
    <name>Fly2DCutPanel</name>
    <message>
        <source>飞行加工速度:</source>
        <translation>Flying speed:</translation>
    </message>
    <message>
        <source>平台最大速度:</source>
        <translation>Maximum stage speed:</translation>
    </message>
    <message>
        <source>振镜范围:</source>
        <translation>Galvo field:</translation>
    </message>
    <message>
        <source>分区范围:</source>
        <translation>Block size:</translation>
    </message>
    <message>
        <source>重复次数:</source>
        <translation>Repeats:</translation>
    </message>
    <message>
        <source>振镜跟随时间:</source>
        <translation>Galvo follow time:</translation>
    </message>
    <message>
        <source>填充间距:</source>
        <translation>Fill spacing:</translation>
    </message>
    <message>
        <source>填充角度:</source>
        <translation>Fill angle:</translation>
    </message>
    <message>
        <source>填充长度:</source>
        <translation>Fill length:</translation>
    </message>
    <message>
        <source>飞行模式:</source>
        <translation>Flying mode:</translation>
    </message>
    <message>
        <source>无限视野模式</source>
        <translation>Unlimited field</translation>
    </message>
    <message>
        <source>智能分块模式</source>
        <translation>Smart blocks</translation>
    </message>
    <message>
        <source>路径填充模式</source>
        <translation>Path fill</translation>
    </message>
    <message>
        <source>无限视野模式2</source>
        <translation>Unlimited field 2</translation>
    </message>
    <message>
        <source>智能填充模式</source>
        <translation>Smart fill</translation>
    </message>
    <message>
        <source>环类填充模式</source>
        <translation>Ring fill</translation>
    </message>
    <message>
        <source>交叉填充模式</source>
        <translation>Cross fill</translation>
    </message>
    <message>
        <source>路径连续画圆</source>
        <translation>Continuous circles</translation>
    </message>
    <message>
        <source>飞行路径</source>
        <translation>Flying path</translation>
    </message>
    <message>
        <source>回字</source>
        <translation>Spiral</translation>
    </message>
    <message>
        <source>弓字</source>
        <translation>Zigzag</translation>
    </message>
    <message>
        <source>获取数据</source>
        <translation>Get data</translation>
    </message>
    <message>
        <source>数据规划</source>
        <translation>Plan data</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>当前加工模式:</source>
        <translation>Current mode:</translation>
    </message>
</context>
<context>
    <name>Fly2DCutPara</name>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>准备加工数据失败</source>
        <translation>Failed to prepare the processing data</translation>
    </message>
    <message>
        <source>填充间距不能小于或等于0！</source>
        <translation>The fill spacing must be greater than 0!</translation>
    </message>
    <message>
        <source>数据为空不能进行数据规划</source>
        <translation>No data: nothing to plan</translation>
    </message>
    <message>
        <source>数据规划失败！</source>
        <translation>Data planning failed!</translation>
    </message>
</context>
<context>
    <name>FlyCutDialog</name>
    <message>
        <source>飞行距离:</source>
        <translation>Flying distance:</translation>
    </message>
    <message>
        <source>最大加工速度X:</source>
        <translation>Maximum speed X:</translation>
    </message>
    <message>
        <source>最大加工速度Y:</source>
        <translation>Maximum speed Y:</translation>
    </message>
    <message>
        <source>跳转速度X:</source>
        <translation>Jump speed X:</translation>
    </message>
    <message>
        <source>跳转速度Y:</source>
        <translation>Jump speed Y:</translation>
    </message>
    <message>
        <source>振镜跟随时间:</source>
        <translation>Galvo follow time:</translation>
    </message>
    <message>
        <source>飞行段钻孔时间余量系数:</source>
        <translation>Drilling time margin of a flight:</translation>
    </message>
    <message>
        <source>点动飞行</source>
        <translation>Jog flying</translation>
    </message>
    <message>
        <source>分块移动X优先</source>
        <translation>Blocks X first</translation>
    </message>
    <message>
        <source>使用转向计数</source>
        <translation>Count turns</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>输入密码:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Enter the password</translation>
    </message>
    <message>
        <source>新访问码:</source>
        <translation>New access code:</translation>
    </message>
    <message>
        <source>修改访问码</source>
        <translation>Change access code</translation>
    </message>
    <message>
        <source>访问码已修改</source>
        <translation>Access code changed</translation>
    </message>
    <message>
        <source>访问码未修改</source>
        <translation>Access code not changed</translation>
    </message>
</context>
<context>
    <name>FlyCutPara</name>
    <message>
        <source>密码输入错误！请重新输入。</source>
        <translation>Wrong password! Please enter it again.</translation>
    </message>
</context>
<context>
    <name>FlyCutParaDialog</name>
    <message>
        <source>飞行参数</source>
        <translation>Flying parameters</translation>
    </message>
    <message>
        <source>二维飞行</source>
        <translation>2D flying</translation>
    </message>
    <message>
        <source>启用平台飞行功能</source>
        <translation>Use stage flying</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>GalvoCali2Dialog</name>
    <message>
        <source>振镜校正1</source>
        <translation>Galvo calibration</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>试刻...</source>
        <translation>Test marking...</translation>
    </message>
    <message>
        <source>试刻</source>
        <translation>Test mark</translation>
    </message>
    <message>
        <source>停止...</source>
        <translation>Stopping...</translation>
    </message>
    <message>
        <source>-X:</source>
        <translation>-X:</translation>
    </message>
    <message>
        <source>+X:</source>
        <translation>+X:</translation>
    </message>
    <message>
        <source>-Y:</source>
        <translation>-Y:</translation>
    </message>
    <message>
        <source>+Y:</source>
        <translation>+Y:</translation>
    </message>
    <message>
        <source>标刻范围:</source>
        <translation>Field size:</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>使用参数:</source>
        <translation>Parameters of:</translation>
    </message>
    <message>
        <source>振镜1</source>
        <translation>Galvo 1</translation>
    </message>
    <message>
        <source>振镜2</source>
        <translation>Galvo 2</translation>
    </message>
    <message>
        <source>振镜3</source>
        <translation>Galvo 3</translation>
    </message>
    <message>
        <source>振镜4</source>
        <translation>Galvo 4</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>调整校正文件...</source>
        <translation>Adjust correction file...</translation>
    </message>
    <message>
        <source>细分比例</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>X:</source>
        <translation>X:</translation>
    </message>
    <message>
        <source>    bit/mm</source>
        <translation>    bit/mm</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>偏移X:</source>
        <translation>Offset X:</translation>
    </message>
    <message>
        <source>旋转:</source>
        <translation>Rotation:</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>偏移Y:</source>
        <translation>Offset Y:</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>X轴反向</source>
        <translation>Reverse X</translation>
    </message>
    <message>
        <source>XY轴互换</source>
        <translation>Swap X and Y</translation>
    </message>
    <message>
        <source>Y轴反向</source>
        <translation>Reverse Y</translation>
    </message>
    <message>
        <source>方向测试</source>
        <translation>Direction test</translation>
    </message>
    <message>
        <source>校正</source>
        <translation>Correction</translation>
    </message>
    <message>
        <source>进阶</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>焦距(5~5000):</source>
        <translation>Focal length (5~5000):</translation>
    </message>
    <message>
        <source>比例系数(0.5～1.5)</source>
        <translation>Scale (0.5~1.5)</translation>
    </message>
    <message>
        <source>畸变系数(-5.0～5.0)</source>
        <translation>Distortion (-5.0~5.0)</translation>
    </message>
    <message>
        <source>梯形系数(-0.1～0.1)</source>
        <translation>Trapezoid (-0.1~0.1)</translation>
    </message>
    <message>
        <source>试刻参数</source>
        <translation>Test marking</translation>
    </message>
    <message>
        <source>速度:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>mm/s</source>
        <translation>mm/s</translation>
    </message>
    <message>
        <source>频率:</source>
        <translation>Frequency:</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>kHz</translation>
    </message>
    <message>
        <source>能量:</source>
        <translation>Power:</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>开光延时:</source>
        <translation>Laser on delay:</translation>
    </message>
    <message>
        <source>us</source>
        <translation>us</translation>
    </message>
    <message>
        <source>关光延时:</source>
        <translation>Laser off delay:</translation>
    </message>
    <message>
        <source>启用畸变试刻</source>
        <translation>Test with distortion</translation>
    </message>
    <message>
        <source>形状:</source>
        <translation>Shape:</translation>
    </message>
    <message>
        <source>圆形</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>十字</source>
        <translation>Cross</translation>
    </message>
    <message>
        <source>直径:</source>
        <translation>Diameter:</translation>
    </message>
    <message>
        <source>次数:</source>
        <translation>Repeats:</translation>
    </message>
    <message>
        <source>跳转延时:</source>
        <translation>Jump delay:</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>缩放比例计算</source>
        <translation>Scale calculation</translation>
    </message>
    <message>
        <source>增加/删除</source>
        <translation>Add/Delete</translation>
    </message>
    <message>
        <source>工作范围:</source>
        <translation>Work range:</translation>
    </message>
    <message>
        <source>实际长度:</source>
        <translation>Measured length:</translation>
    </message>
    <message>
        <source>增加参数:</source>
        <translation>Add parameters:</translation>
    </message>
    <message>
        <source>删除参数:</source>
        <translation>Delete parameters:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>GalvoCaliDialog</name>
    <message>
        <source>调整校正文件</source>
        <translation>Adjust correction file</translation>
    </message>
    <message>
        <source>自动寻焦</source>
        <translation>Auto focus</translation>
    </message>
    <message>
        <source>测试线数:</source>
        <translation>Shapes:</translation>
    </message>
    <message>
        <source>图形间距:</source>
        <translation>Shape spacing:</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>焦点起始:</source>
        <translation>Focus start:</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>焦点终点:</source>
        <translation>Focus end:</translation>
    </message>
    <message>
        <source>步长:</source>
        <translation>Step:</translation>
    </message>
    <message>
        <source>计算步长</source>
        <translation>Compute step</translation>
    </message>
    <message>
        <source>焦点位置</source>
        <translation>Focus position</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>GalvoSplitBlock</name>
    <message>
        <source>振镜块宽度: </source>
        <translation>Block width: </translation>
    </message>
    <message>
        <source>振镜块高度: </source>
        <translation>Block height: </translation>
    </message>
    <message>
        <source>块与块重叠: </source>
        <translation>Block overlap: </translation>
    </message>
    <message>
        <source>顶端空白: </source>
        <translation>Top margin: </translation>
    </message>
    <message>
        <source>底部空白: </source>
        <translation>Bottom margin: </translation>
    </message>
    <message>
        <source>左边空白: </source>
        <translation>Left margin: </translation>
    </message>
    <message>
        <source>右边空白: </source>
        <translation>Right margin: </translation>
    </message>
    <message>
        <source>左右余量: </source>
        <translation>Left-right allowance: </translation>
    </message>
    <message>
        <source>上下余量: </source>
        <translation>Top-bottom allowance: </translation>
    </message>
    <message>
        <source>调整总外框使数据居中</source>
        <translation>Centre the data in the overall frame</translation>
    </message>
    <message>
        <source>切割路径优化</source>
        <translation>Optimise the cutting path</translation>
    </message>
    <message>
        <source>分块后检查错误</source>
        <translation>Check for errors after splitting</translation>
    </message>
    <message>
        <source>分块前拆分重线</source>
        <translation>Split overlapping lines before splitting</translation>
    </message>
    <message>
        <source>智能分块</source>
        <translation>Smart splitting</translation>
    </message>
    <message>
        <source>尽量规避拼接(以下默认为最大允许的余量，用户可根据情况使用较小的值)</source>
        <translation>Avoid joins where possible (the values below default to the largest allowance; smaller values may be used)</translation>
    </message>
    <message>
        <source>振镜分块</source>
        <translation>Galvo Blocks</translation>
    </message>
    <message>
        <source>振镜参数</source>
        <translation>Galvo parameters</translation>
    </message>
    <message>
        <source>高级参数设置</source>
        <translation>Advanced settings</translation>
    </message>
    <message>
        <source>切割顺序</source>
        <translation>Cutting order</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>左下到右</source>
        <translation>Bottom left, to the right</translation>
    </message>
    <message>
        <source>左下到上</source>
        <translation>Bottom left, upwards</translation>
    </message>
    <message>
        <source>左下到下</source>
        <translation>Bottom left, downwards</translation>
    </message>
    <message>
        <source>右下到左</source>
        <translation>Bottom right, to the left</translation>
    </message>
    <message>
        <source>右下到上</source>
        <translation>Bottom right, upwards</translation>
    </message>
    <message>
        <source>右下到下</source>
        <translation>Bottom right, downwards</translation>
    </message>
    <message>
        <source>规则图形自动计算分块参数</source>
        <translation>Block parameters from a regular shape</translation>
    </message>
    <message>
        <source>1. 选择一个规则图形</source>
        <translation>1. Select a regular shape</translation>
    </message>
    <message>
        <source>2. 获取图形的宽和高</source>
        <translation>2. Get the width and height of the shape</translation>
    </message>
    <message>
        <source>3. 计算分块参数</source>
        <translation>3. Calculate the block parameters</translation>
    </message>
    <message>
        <source>4. 确认后分块</source>
        <translation>4. Confirm and split</translation>
    </message>
    <message>
        <source>宽度: </source>
        <translation>Width: </translation>
    </message>
    <message>
        <source>获取宽高</source>
        <translation>Get size</translation>
    </message>
    <message>
        <source>高度: </source>
        <translation>Height: </translation>
    </message>
    <message>
        <source>计算分块参数</source>
        <translation>Calculate</translation>
    </message>
    <message>
        <source>自动优化分块大小</source>
        <translation>Optimise the block size</translation>
    </message>
    <message>
        <source>撤销分块</source>
        <translation>Undo split</translation>
    </message>
    <message>
        <source>分块</source>
        <translation>Split</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>IOListen</name>
    <message>
        <source>该端口接收到信号，启动急停.</source>
        <translation>This port received a signal: emergency stop.</translation>
    </message>
    <message>
        <source>Port Receives Signal, enable stop.</source>
        <translation>Port Receives Signal, enable stop.</translation>
    </message>
</context>
<context>
    <name>ImageSettingDialog</name>
    <message>
        <source>位图</source>
        <translation>Bitmap</translation>
    </message>
    <message>
        <source>反转</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>Greyscale</translation>
    </message>
    <message>
        <source>X镜像</source>
        <translation>Mirror X</translation>
    </message>
    <message>
        <source>Y镜像</source>
        <translation>Mirror Y</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ImageSettingDialog2</name>
    <message>
        <source>位图</source>
        <translation>Bitmap</translation>
    </message>
    <message>
        <source>Y向扫描</source>
        <translation>Scan along Y</translation>
    </message>
    <message>
        <source>位图扫描行增量</source>
        <translation>Scan line step</translation>
    </message>
    <message>
        <source>不标刻低灰度的点</source>
        <translation>Skip low-grey dots</translation>
    </message>
    <message>
        <source>点隔行错位</source>
        <translation>Offset alternate lines</translation>
    </message>
    <message>
        <source>优化模式</source>
        <translation>Optimised mode</translation>
    </message>
    <message>
        <source>双向偏移:</source>
        <translation>Two-way offset:</translation>
    </message>
    <message>
        <source>加速距离:</source>
        <translation>Run-up distance:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>JOGMotionDialog</name>
    <message>
        <source>JOG运动控制</source>
        <translation>JOG Motion</translation>
    </message>
</context>
<context>
    <name>JOGMotionMultiDialog</name>
    <message>
        <source>JOG运动控制</source>
        <translation>JOG Motion</translation>
    </message>
    <message>
        <source>正限位</source>
        <translation>Limit+</translation>
    </message>
    <message>
        <source>原点</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>负限位</source>
        <translation>Limit-</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>电机</source>
        <translation>Motor</translation>
    </message>
    <message>
        <source>负向</source>
        <translation>Jog -</translation>
    </message>
    <message>
        <source>正向</source>
        <translation>Jog +</translation>
    </message>
    <message>
        <source>电机使能</source>
        <translation>Enable motors</translation>
    </message>
    <message>
        <source>停止回零</source>
        <translation>Stop homing</translation>
    </message>
    <message>
        <source>坐标清零</source>
        <translation>Clear coordinates</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>设置零点</source>
        <translation>Set zero</translation>
    </message>
</context>
<context>
    <name>KActionDispatch</name>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>要关闭程序吗 </source>
        <translation>Close the program? </translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>引线检查 </source>
        <translation>Lead check </translation>
    </message>
    <message>
        <source>引线检查通过！ </source>
        <translation>Lead check passed! </translation>
    </message>
    <message>
        <source>存在不合法的引线，是否自动修复？ </source>
        <translation>Invalid leads found. Repair them automatically? </translation>
    </message>
    <message>
        <source>存在修复失败引线，请手动更改！ </source>
        <translation>Some leads could not be repaired. Please change them by hand! </translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>镜像</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>平移</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>倾斜</source>
        <translation>Shear</translation>
    </message>
    <message>
        <source>矩形阵列</source>
        <translation>Rectangular array</translation>
    </message>
    <message>
        <source>要保存当前文档吗 </source>
        <translation>Save the current document? </translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>文件不存在 </source>
        <translation>The file does not exist </translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>格式错误,解析失败 </source>
        <translation>Format error, parsing failed </translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation>Failed to save the file</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>手动设置序号：第一个序号为1</source>
        <translation>Manual numbering: the first number is 1</translation>
    </message>
    <message>
        <source>序号设置异常</source>
        <translation>Numbering error</translation>
    </message>
    <message>
        <source>设置该图形序号为%d，下一个图形序号为%d</source>
        <translation>This shape&apos;s number is set to %d, the next number is %d</translation>
    </message>
    <message>
        <source>设置该图形序号为%d，序号全部设置完毕 </source>
        <translation>This shape&apos;s number is set to %d, all numbers are set </translation>
    </message>
    <message>
        <source>阵列数量过大：行数和列数最多 %1，图形总数最多 %2</source>
        <translation>Array too large: at most %1 rows and %1 columns, at most %2 shapes in all</translation>
    </message>
    <message>
        <source>文件不是可读的DXF文件 (只读文本DXF, 其图形在ENTITIES段中)。</source>
        <translation>The file is not a readable DXF file (only text DXF is read, with its shapes in the ENTITIES section).</translation>
    </message>
    <message>
        <source>文件不是可读的OVC图纸文件。</source>
        <translation>The file is not a readable OVC drawing file.</translation>
    </message>
    <message>
        <source>只能打开DXF文件 (*.dxf) 和OVC图纸文件 (*.ovc)。</source>
        <translation>Only DXF files (*.dxf) and OVC drawing files (*.ovc) can be opened.</translation>
    </message>
    <message>
        <source>打开文件失败: %1
%2</source>
        <translation>Opening the file failed: %1
%2</translation>
    </message>
</context>
<context>
    <name>KAdapterHS</name>
    <message>
        <source>模型文件保存失败: </source>
        <translation>The model file could not be saved: </translation>
    </message>
    <message>
        <source>模型尺寸参数不能为0！</source>
        <translation>The model size must not be 0!</translation>
    </message>
    <message>
        <source>识别失败!</source>
        <translation>Recognition failed!</translation>
    </message>
</context>
<context>
    <name>KAutoGalvoCali</name>
    <message>
        <source>校正图形刻画未完成,振镜校正未启动</source>
        <translation>The calibration pattern was not marked; the calibration did not start</translation>
    </message>
    <message>
        <source>等待校正图形刻画超时,振镜校正未启动</source>
        <translation>The calibration pattern took too long; the calibration did not start</translation>
    </message>
    <message>
        <source>没有理论数据，请先刻画校正图形</source>
        <translation>No nominal points: mark the calibration pattern first</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>写入参数到振镜...</source>
        <translation>Writing parameters to the galvo...</translation>
    </message>
    <message>
        <source>产生代码列表...</source>
        <translation>Making the point list...</translation>
    </message>
    <message>
        <source>启动图像识别...</source>
        <translation>Starting recognition...</translation>
    </message>
    <message>
        <source>移动Z轴到CCD清晰位置...</source>
        <translation>Moving Z to the camera focus...</translation>
    </message>
    <message>
        <source>等待XY轴到位超时</source>
        <translation>X/Y did not reach position in time</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>自动识别失败,尝试手动识别...</source>
        <translation>recognition failed, try recognising by hand...</translation>
    </message>
    <message>
        <source>振镜扫描失败,出错个数:</source>
        <translation>Galvo scan failed, errors: </translation>
    </message>
    <message>
        <source>振镜扫描完成</source>
        <translation>Galvo scan complete</translation>
    </message>
    <message>
        <source>识别失败</source>
        <translation>Recognition failed</translation>
    </message>
    <message>
        <source>生成新校正文件失败!</source>
        <translation>The new correction file was not made!</translation>
    </message>
    <message>
        <source>生成新校正文件：</source>
        <translation>New correction file: </translation>
    </message>
    <message>
        <source>应用新校正文件成功!</source>
        <translation>New correction file applied!</translation>
    </message>
    <message>
        <source>应用新校正文件失败!</source>
        <translation>The new correction file was not applied!</translation>
    </message>
    <message>
        <source>选择振镜文件夹</source>
        <translation>Choose the galvo folder</translation>
    </message>
</context>
<context>
    <name>KCameraOperat</name>
    <message>
        <source>图像参数保存成功!</source>
        <translation>Image settings saved!</translation>
    </message>
    <message>
        <source>只能选中一个图形！</source>
        <translation>Select exactly one shape!</translation>
    </message>
</context>
<context>
    <name>KContourView</name>
    <message>
        <source>轮廓模型数据库语句失败: </source>
        <translation>A statement of the contour model database failed: </translation>
    </message>
    <message>
        <source>轮廓模型数据库打开失败 </source>
        <translation>The contour model database could not be opened </translation>
    </message>
    <message>
        <source>模型名称</source>
        <translation>Model name</translation>
    </message>
    <message>
        <source>将覆盖已经存在该名字的模型哦 </source>
        <translation>This replaces the model of the same name </translation>
    </message>
    <message>
        <source>轮廓模型保存失败: </source>
        <translation>The contour model could not be stored: </translation>
    </message>
    <message>
        <source>轮廓模型删除失败: </source>
        <translation>The contour model could not be removed: </translation>
    </message>
</context>
<context>
    <name>KCreateModel</name>
    <message>
        <source>创建模型</source>
        <translation>Create model</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>框选范围</source>
        <translation>Select area</translation>
    </message>
    <message>
        <source>擦除轮廓</source>
        <translation>Erase contour</translation>
    </message>
    <message>
        <source>还原轮廓</source>
        <translation>Restore contours</translation>
    </message>
    <message>
        <source>设置识别点</source>
        <translation>Set recognition point</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>没有轮廓</source>
        <translation>No contours</translation>
    </message>
    <message>
        <source>确定放弃创建吗</source>
        <translation>Discard the new model?</translation>
    </message>
</context>
<context>
    <name>KCurseDataModel</name>
    <message>
        <source>Speed(mm/s)</source>
        <translation>Speed(mm/s)</translation>
    </message>
    <message>
        <source>Speed(%)</source>
        <translation>Speed(%)</translation>
    </message>
    <message>
        <source>Frequency(Hz)</source>
        <translation>Frequency(Hz)</translation>
    </message>
    <message>
        <source>Frequency(%)</source>
        <translation>Frequency(%)</translation>
    </message>
    <message>
        <source>Power(W)</source>
        <translation>Power(W)</translation>
    </message>
    <message>
        <source>Power(%)</source>
        <translation>Power(%)</translation>
    </message>
    <message>
        <source>点数过多，最多256个点 </source>
        <translation>Too many points, at most 256 points </translation>
    </message>
    <message>
        <source>间距太小，无法插入 </source>
        <translation>Spacing too small, cannot insert </translation>
    </message>
</context>
<context>
    <name>KCurseThumView</name>
    <message>
        <source>Speed(%)</source>
        <translation>Speed(%)</translation>
    </message>
    <message>
        <source>Freqency(%)</source>
        <translation>Freqency(%)</translation>
    </message>
    <message>
        <source>Power(%)</source>
        <translation>Power(%)</translation>
    </message>
</context>
<context>
    <name>KCutter</name>
    <message>
        <source>加工已停止: 已加工 %1 个图形, 用时 %2</source>
        <translation>Processing stopped: %1 shapes processed, in %2</translation>
    </message>
</context>
<context>
    <name>KDxfImport</name>
    <message>
        <source>不能读取二进制DXF文件，请另存为文本DXF: %1</source>
        <translation>A binary DXF file cannot be read; save it as text DXF: %1</translation>
    </message>
    <message>
        <source>DXF文件不完整（缺少文件结尾 EOF），只读入了其中的一部分: %1</source>
        <translation>The DXF file is incomplete (its end, EOF, is missing); only part of it was read: %1</translation>
    </message>
</context>
<context>
    <name>KEditingView</name>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
</context>
<context>
    <name>KFontOperation</name>
    <message>
        <source>系统字体目录不存在!</source>
        <translation>The system font folder does not exist!</translation>
    </message>
    <message>
        <source>字体文件为空</source>
        <translation>The font file is empty</translation>
    </message>
</context>
<context>
    <name>KGalvoCali</name>
    <message>
        <source>试刻</source>
        <translation>Test mark</translation>
    </message>
    <message>
        <source>校正参数文件已损坏，原文件已保存为 </source>
        <translation>The correction parameter file is damaged; the original was saved as </translation>
    </message>
    <message>
        <source>校正参数文件已损坏，无法保存副本 </source>
        <translation>The correction parameter file is damaged; no copy could be saved as </translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>设置的当前Z轴补偿最大值不在Z轴补偿值范围内！</source>
        <translation>The Z compensation value set for the field corner is outside the Z compensation range!</translation>
    </message>
    <message>
        <source>测量数据个数与校正网格点数不一致</source>
        <translation>The number of measured values does not match the number of grid points</translation>
    </message>
    <message>
        <source>校正网格无效，无法导入</source>
        <translation>The correction grid is invalid and cannot be imported</translation>
    </message>
    <message>
        <source>您确定要重置当前校正参数吗?</source>
        <translation>Are you sure you want to reset the current correction parameters?</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Save </source>
        <translation>Save </translation>
    </message>
    <message>
        <source>另存为...</source>
        <translation>Save as...</translation>
    </message>
    <message>
        <source>测试变换</source>
        <translation>Test transform</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>板卡未连接, 不能试刻</source>
        <translation>The card is not connected: no test mark</translation>
    </message>
</context>
<context>
    <name>KGalvoDrillParameterSettings</name>
    <message>
        <source>钻孔参数文件已损坏，原文件已保存为 </source>
        <translation>The drilling parameter file is damaged; the original was kept as </translation>
    </message>
    <message>
        <source>钻孔参数文件已损坏，无法保存副本 </source>
        <translation>The drilling parameter file is damaged; no copy could be kept: </translation>
    </message>
    <message>
        <source>钻孔参数保存失败: </source>
        <translation>Saving the drilling parameters failed: </translation>
    </message>
</context>
<context>
    <name>KJOGMotion</name>
    <message>
        <source>当前有轴未回零，是否回零</source>
        <translation>An axis is not homed. Home now?</translation>
    </message>
</context>
<context>
    <name>KLogRecord</name>
    <message>
        <source>日志数据库打开失败.</source>
        <translation>The log database could not be opened.</translation>
    </message>
</context>
<context>
    <name>KMarkAction</name>
    <message>
        <source>圈数禁止为0或负数!</source>
        <translation>The ring count must be above 0!</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>超出切割范围,不允许加工!</source>
        <translation>Outside the cutting range, processing is not allowed!</translation>
    </message>
    <message>
        <source>要保存当前文档吗 </source>
        <translation>Save the current document? </translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>普通模式轴</source>
        <translation>Normal axis mode</translation>
    </message>
    <message>
        <source>是否执行回零</source>
        <translation>Home the axes?</translation>
    </message>
    <message>
        <source>图片文件无法读取，图片未修改:</source>
        <translation>The image file cannot be read, the image is unchanged:</translation>
    </message>
    <message>
        <source>点</source>
        <translation>Point</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>多段线</source>
        <translation>Polyline</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Curve</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>Arc</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>群组</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>条码</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>矩形阵列</source>
        <translation>Rectangular array</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
</context>
<context>
    <name>KMarkLocatorAction</name>
    <message>
        <source>识别失败</source>
        <translation>Recognition failed</translation>
    </message>
</context>
<context>
    <name>KMarkParameter</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>参数名称</source>
        <translation>Parameter name</translation>
    </message>
    <message>
        <source>参数名称不能包含字符&quot;|&quot;</source>
        <translation>A parameter name cannot contain the character &quot;|&quot;</translation>
    </message>
    <message>
        <source>您确定要应用当前参数为默认参数吗?</source>
        <translation>Make the current parameters the default parameters?</translation>
    </message>
    <message>
        <source>您确定要删除当前参数吗?</source>
        <translation>Delete the current parameters?</translation>
    </message>
</context>
<context>
    <name>KMarkProcess</name>
    <message>
        <source>超出切割范围,不允许加工!</source>
        <translation>Outside the cutting range; processing is not allowed!</translation>
    </message>
    <message>
        <source>第%1个图形超出振镜加工范围,请切换电机-振镜模式或者修改图形大小!</source>
        <translation>Shape %1 exceeds the galvo field; switch to motor-galvo mode or change its size!</translation>
    </message>
    <message>
        <source>图形加工中止, 停止加工</source>
        <translation>A shape was aborted; processing stopped</translation>
    </message>
    <message>
        <source>运动程序下载失败, 图形未加工!</source>
        <translation>Motion program download failed, the figure was not marked!</translation>
    </message>
</context>
<context>
    <name>KMarkSplitBlock</name>
    <message>
        <source>没有权限</source>
        <translation>Not permitted</translation>
    </message>
    <message>
        <source>加工中,不能分块或撤销分块</source>
        <translation>A job is running; the drawing cannot be split or the split undone</translation>
    </message>
    <message>
        <source>分块</source>
        <translation>Split</translation>
    </message>
    <message>
        <source>振镜块宽度和高度必须大于0</source>
        <translation>The block width and height must be greater than 0</translation>
    </message>
    <message>
        <source>分块失败</source>
        <translation>Splitting failed</translation>
    </message>
    <message>
        <source>撤销分块</source>
        <translation>Undo split</translation>
    </message>
    <message>
        <source>分块之后已有其他编辑,请先撤销这些编辑</source>
        <translation>The drawing was edited after the split; undo those edits first</translation>
    </message>
    <message>
        <source>分块数据保存成功!</source>
        <translation>Block settings saved!</translation>
    </message>
</context>
<context>
    <name>KMessageBox</name>
    <message>
        <source>OVMark</source>
        <translation>OVMark</translation>
    </message>
</context>
<context>
    <name>KModelSearcher</name>
    <message>
        <source>无法识别!</source>
        <translation>Cannot recognise!</translation>
    </message>
</context>
<context>
    <name>KMotionState</name>
    <message>
        <source>到达正限位!</source>
        <translation>Limit+!</translation>
    </message>
    <message>
        <source>到达负限位!</source>
        <translation>Limit-!</translation>
    </message>
    <message>
        <source>未使能!</source>
        <translation>NotEnabled!</translation>
    </message>
    <message>
        <source>致命跟随误差!</source>
        <translation>FollowError!</translation>
    </message>
    <message>
        <source>驱动器报警!</source>
        <translation>DriverAlarm!</translation>
    </message>
    <message>
        <source>卡%1轴%2:%3!</source>
        <translation>卡%1轴%2:%3!</translation>
    </message>
    <message>
        <source>卡%1軸%2:%3!</source>
        <translation>卡%1軸%2:%3!</translation>
    </message>
</context>
<context>
    <name>KProcessParameter</name>
    <message>
        <source>导出工艺参数</source>
        <translation>Export Process Parameters</translation>
    </message>
    <message>
        <source>工艺参数导出失败: %1 (%2)</source>
        <translation>Exporting the process parameters failed: %1 (%2)</translation>
    </message>
    <message>
        <source>导入工艺参数</source>
        <translation>Import Process Parameters</translation>
    </message>
    <message>
        <source>工艺参数文件无法打开: %1 (%2)</source>
        <translation>The process parameter file cannot be opened: %1 (%2)</translation>
    </message>
    <message>
        <source>不是有效的工艺参数文件: %1</source>
        <translation>Not a valid process parameter file: %1</translation>
    </message>
</context>
<context>
    <name>KStyleWindow</name>
    <message>
        <source>select color</source>
        <translation>Select Colour</translation>
    </message>
</context>
<context>
    <name>KVisionView</name>
    <message>
        <source>视觉参数文件已损坏，原文件已保存为 </source>
        <translation>The vision settings file is damaged; it was kept as </translation>
    </message>
    <message>
        <source>视觉参数文件已损坏，无法保存副本 </source>
        <translation>The vision settings file is damaged and no copy could be kept: </translation>
    </message>
    <message>
        <source>视觉参数保存失败: </source>
        <translation>The vision settings could not be saved: </translation>
    </message>
    <message>
        <source>视觉循环未能按时结束</source>
        <translation>The vision loop did not end in time</translation>
    </message>
    <message>
        <source>未知的相机类型: </source>
        <translation>Unknown camera type: </translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>图片打开失败</source>
        <translation>The picture could not be opened</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>图片保存失败: </source>
        <translation>The picture could not be saved: </translation>
    </message>
    <message>
        <source>识别失败</source>
        <translation>Recognition failed</translation>
    </message>
    <message>
        <source>平台未到达标记%1的位置</source>
        <translation>The stage did not reach mark %1</translation>
    </message>
    <message>
        <source>点阵识别：找到%1个点，需要%2个</source>
        <translation>Dot-grid recognition: %1 points found, %2 needed</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>NG</source>
        <translation>NG</translation>
    </message>
    <message>
        <source>仅取图</source>
        <translation>Grab only</translation>
    </message>
    <message>
        <source>取图识别</source>
        <translation>Grab and recognise</translation>
    </message>
</context>
<context>
    <name>LargeFaceCutParamSettings</name>
    <message>
        <source>大幅面切割参数设置</source>
        <translation>Large-Format Cutting Parameters</translation>
    </message>
    <message>
        <source>线宽值不能小于0.05</source>
        <translation>The line width must be more than 0.05</translation>
    </message>
    <message>
        <source>禁止模式</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>步进模式</source>
        <translation>Step mode</translation>
    </message>
    <message>
        <source>振镜轨迹</source>
        <translation>Galvo path</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>正多边形</source>
        <translation>Regular polygon</translation>
    </message>
    <message>
        <source>Z轴焦点:</source>
        <translation>Z focus:</translation>
    </message>
    <message>
        <source>边数:</source>
        <translation>Sides:</translation>
    </message>
    <message>
        <source>关气延时:</source>
        <translation>Gas off delay:</translation>
    </message>
    <message>
        <source>最大插补</source>
        <translation>Max. interpolation</translation>
    </message>
    <message>
        <source>转换精度</source>
        <translation>Conversion precision</translation>
    </message>
    <message>
        <source>目标速度</source>
        <translation>Target speed</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>进给高度:</source>
        <translation>Feed height:</translation>
    </message>
    <message>
        <source>进给速度:</source>
        <translation>Feed speed:</translation>
    </message>
    <message>
        <source>直线加速度</source>
        <translation>Line acceleration</translation>
    </message>
    <message>
        <source>转弯加速度</source>
        <translation>Corner acceleration</translation>
    </message>
    <message>
        <source>加工次数</source>
        <translation>Passes</translation>
    </message>
    <message>
        <source>线宽:</source>
        <translation>Line width:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LocatorAttributeDialog</name>
    <message>
        <source>识别参数</source>
        <translation>Recognition settings</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>缩放比例:</source>
        <translation>Scale range:</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>(0.1~10.0)</source>
        <translation>(0.1~10.0)</translation>
    </message>
    <message>
        <source>固定比例:</source>
        <translation>Fixed scale:</translation>
    </message>
    <message>
        <source>启用固定比例</source>
        <translation>Use fixed scale</translation>
    </message>
    <message>
        <source>识别等级:</source>
        <translation>Recognition level:</translation>
    </message>
    <message>
        <source>(0~10)</source>
        <translation>(0~10)</translation>
    </message>
    <message>
        <source>定位级别:</source>
        <translation>Location level:</translation>
    </message>
    <message>
        <source>反差极性:</source>
        <translation>Contrast polarity:</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Reversed</translation>
    </message>
    <message>
        <source>兼容</source>
        <translation>Either</translation>
    </message>
    <message>
        <source>忽略</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>固定角度:</source>
        <translation>Fixed angle:</translation>
    </message>
    <message>
        <source>启用固定角度</source>
        <translation>Use fixed angle</translation>
    </message>
    <message>
        <source>角度范围:</source>
        <translation>Angle range:</translation>
    </message>
    <message>
        <source>(-180~180)</source>
        <translation>(-180~180)</translation>
    </message>
    <message>
        <source>默认参数</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>应用参数</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>LogTableDialog</name>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>结束时间</source>
        <translation>End time</translation>
    </message>
    <message>
        <source>信息级别</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>信息类别</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>按时间查询</source>
        <translation>By time</translation>
    </message>
    <message>
        <source>按级别查询</source>
        <translation>By level</translation>
    </message>
    <message>
        <source>按类别查询</source>
        <translation>By category</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>关闭表格</source>
        <translation>Close table</translation>
    </message>
    <message>
        <source>记录数: </source>
        <translation>Records: </translation>
    </message>
</context>
<context>
    <name>MEROMESSystemDialog</name>
    <message>
        <source>信息系统</source>
        <translation>Information System</translation>
    </message>
    <message>
        <source>Trace上传</source>
        <translation>Trace Upload</translation>
    </message>
    <message>
        <source>OEE</source>
        <translation>OEE</translation>
    </message>
    <message>
        <source>MES</source>
        <translation>MES</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>上传类型</source>
        <translation>Upload Type</translation>
    </message>
    <message>
        <source>格式内容</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>修改后的内容:</source>
        <translation>New content:</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>重新读取</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>卡站测试</source>
        <translation>Station Check Test</translation>
    </message>
    <message>
        <source>上传测试</source>
        <translation>Upload Test</translation>
    </message>
</context>
<context>
    <name>MachineSettingDialog</name>
    <message>
        <source>原点设定</source>
        <translation>Origin Settings</translation>
    </message>
    <message>
        <source>平台一加工起点坐标</source>
        <translation>Platform 1 start point</translation>
    </message>
    <message>
        <source>平台二加工起点坐标</source>
        <translation>Platform 2 start point</translation>
    </message>
    <message>
        <source>设定当前坐标</source>
        <translation>Take current position</translation>
    </message>
    <message>
        <source>移动至</source>
        <translation>Move to</translation>
    </message>
    <message>
        <source>Z轴原点坐标</source>
        <translation>Z-axis origins</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MainBottom</name>
    <message>
        <source>绘图</source>
        <translation>Drawing</translation>
    </message>
    <message>
        <source>系统</source>
        <translation>System</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Alarm</translation>
    </message>
</context>
<context>
    <name>MainLeft</name>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>中下</source>
        <translation>Bottom centre</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>左中</source>
        <translation>Middle left</translation>
    </message>
    <message>
        <source>中心</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>右中</source>
        <translation>Middle right</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>中上</source>
        <translation>Top centre</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>宽度和高度必须为正数</source>
        <translation>Width and height must be positive numbers</translation>
    </message>
    <message>
        <source>对象列表栏</source>
        <translation>Object list</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>次序上移</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>次序下移</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>移到最上</source>
        <translation>Move to top</translation>
    </message>
    <message>
        <source>移到最下</source>
        <translation>Move to bottom</translation>
    </message>
    <message>
        <source>对象属性栏</source>
        <translation>Object properties</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>尺寸[毫米]</source>
        <translation>Size [mm]</translation>
    </message>
    <message>
        <source>坐标基准</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>阵列</source>
        <translation>Array</translation>
    </message>
    <message>
        <source>直径</source>
        <translation>Diameter</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>起始角</source>
        <translation>Start angle</translation>
    </message>
    <message>
        <source>终止角</source>
        <translation>End angle</translation>
    </message>
    <message>
        <source>固定DPI</source>
        <translation>Fixed DPI</translation>
    </message>
    <message>
        <source>水平DPI</source>
        <translation>Horizontal DPI</translation>
    </message>
    <message>
        <source>垂直DPI</source>
        <translation>Vertical DPI</translation>
    </message>
    <message>
        <source>位图</source>
        <translation>Bitmap</translation>
    </message>
    <message>
        <source>扩展</source>
        <translation>More</translation>
    </message>
    <message>
        <source>扫描模式</source>
        <translation>Scan mode</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>内容 :</source>
        <translation>Content :</translation>
    </message>
    <message>
        <source>字体 :</source>
        <translation>Font :</translation>
    </message>
    <message>
        <source>高度(mm):</source>
        <translation>Height(mm):</translation>
    </message>
    <message>
        <source>对齐:</source>
        <translation>Anchor:</translation>
    </message>
    <message>
        <source>字间距:</source>
        <translation>Spacing:</translation>
    </message>
    <message>
        <source>圆角半径:</source>
        <translation>Corner radius:</translation>
    </message>
    <message>
        <source>格式 :</source>
        <translation>Format :</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>居中对齐</source>
        <translation>Align centres</translation>
    </message>
</context>
<context>
    <name>MainRight</name>
    <message>
        <source>笔号</source>
        <translation>Pen </translation>
    </message>
    <message>
        <source>运动控制</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>连续移动</source>
        <translation>Continuous</translation>
    </message>
    <message>
        <source>步长:</source>
        <translation>Step:</translation>
    </message>
    <message>
        <source>选择加工</source>
        <translation>Selected only</translation>
    </message>
    <message>
        <source>连续加工</source>
        <translation>Loop</translation>
    </message>
    <message>
        <source>总数</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>启用PLC</source>
        <translation>Use PLC</translation>
    </message>
    <message>
        <source>是否抓靶</source>
        <translation>Capture marks</translation>
    </message>
    <message>
        <source>到定位点</source>
        <translation>To locating point</translation>
    </message>
    <message>
        <source>设置零点</source>
        <translation>Set zero</translation>
    </message>
    <message>
        <source>移到零点</source>
        <translation>To zero</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>关红光</source>
        <translation>Red light off</translation>
    </message>
    <message>
        <source>开红光</source>
        <translation>Red light on</translation>
    </message>
    <message>
        <source>相机</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>模拟切割</source>
        <translation>Dry run</translation>
    </message>
    <message>
        <source>开  始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>理论坐标</source>
        <translation>Nominal</translation>
    </message>
    <message>
        <source>实际坐标</source>
        <translation>Actual</translation>
    </message>
    <message>
        <source>模板</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>第一个</source>
        <translation>First</translation>
    </message>
    <message>
        <source>识别</source>
        <translation>Recognise</translation>
    </message>
    <message>
        <source>前一个</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>后一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>最后一个</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>自动定位</source>
        <translation>Auto locate</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>停  止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>高级</source>
        <translation>Adv.</translation>
    </message>
    <message>
        <source>高级标刻参数</source>
        <translation>Advanced Marking Parameters</translation>
    </message>
</context>
<context>
    <name>MainStatusBar</name>
    <message>
        <source>加工耗时: </source>
        <translation>Processing time: </translation>
    </message>
    <message>
        <source>加工次数</source>
        <translation>Passes</translation>
    </message>
</context>
<context>
    <name>MainTop</name>
    <message>
        <source>重啓軟件後語言設定才生效</source>
        <translation>The language setting takes effect after a restart</translation>
    </message>
    <message>
        <source>重启软件后语言设置才生效</source>
        <translation>The language setting takes effect after a restart</translation>
    </message>
    <message>
        <source> 文件 </source>
        <translation> File </translation>
    </message>
    <message>
        <source>打开矢量文件</source>
        <translation>Open vector file</translation>
    </message>
    <message>
        <source>打开位图文件</source>
        <translation>Open bitmap file</translation>
    </message>
    <message>
        <source>另存为...</source>
        <translation>Save as...</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>System Settings</translation>
    </message>
    <message>
        <source>打开最近文件</source>
        <translation>Open recent file</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source> 编辑 </source>
        <translation> Edit </translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>合并多段线</source>
        <translation>Merge polylines</translation>
    </message>
    <message>
        <source>拆散多段线</source>
        <translation>Split polylines</translation>
    </message>
    <message>
        <source>群组</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>Hatch</translation>
    </message>
    <message>
        <source> 绘制 </source>
        <translation> Draw </translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>画圆：请指定圆心，右键可以更多设置</source>
        <translation>Circle: click the centre; right-click for more</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>画直线：请指定起点</source>
        <translation>Line: click the start point</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>画矩形：请指定起点</source>
        <translation>Rectangle: click the start point</translation>
    </message>
    <message>
        <source>跑道</source>
        <translation>Runway</translation>
    </message>
    <message>
        <source>画跑道：请指定起点</source>
        <translation>Runway: click the start point</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>Arc</translation>
    </message>
    <message>
        <source>画圆弧：请指定圆心，右键可以更多设置</source>
        <translation>Arc: click the centre; right-click for more</translation>
    </message>
    <message>
        <source>多段线</source>
        <translation>Polyline</translation>
    </message>
    <message>
        <source>画多段线：请指定起点，右键可以更多设置</source>
        <translation>Polyline: click the start point; right-click for more</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>画椭圆：请指定中心，右键可以更多设置</source>
        <translation>Ellipse: click the centre; right-click for more</translation>
    </message>
    <message>
        <source>点</source>
        <translation>Point</translation>
    </message>
    <message>
        <source>画点：请指定点</source>
        <translation>Point: click the point</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>测量：请指定起点</source>
        <translation>Measure: click the start point</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>条码</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>圆角矩形</source>
        <translation>Rounded rectangle</translation>
    </message>
    <message>
        <source>位图</source>
        <translation>Bitmap</translation>
    </message>
    <message>
        <source> 修改 </source>
        <translation> Modify </translation>
    </message>
    <message>
        <source>阵列</source>
        <translation>Array</translation>
    </message>
    <message>
        <source>平移</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>镜像</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>倾斜</source>
        <translation>Shear</translation>
    </message>
    <message>
        <source>优化设置</source>
        <translation>Optimisation</translation>
    </message>
    <message>
        <source>对齐</source>
        <translation>Align</translation>
    </message>
    <message>
        <source>左边对齐</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>右边对齐</source>
        <translation>Align right</translation>
    </message>
    <message>
        <source>垂直中线对齐</source>
        <translation>Align vertical centres</translation>
    </message>
    <message>
        <source>顶边对齐</source>
        <translation>Align top</translation>
    </message>
    <message>
        <source>底边对齐</source>
        <translation>Align bottom</translation>
    </message>
    <message>
        <source>水平中线对齐</source>
        <translation>Align horizontal centres</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>Left to right</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>Right to left</translation>
    </message>
    <message>
        <source>从小到大</source>
        <translation>Small to large</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>Top to bottom</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>Bottom to top</translation>
    </message>
    <message>
        <source>从大到小</source>
        <translation>Large to small</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>Inside out</translation>
    </message>
    <message>
        <source>从外到内</source>
        <translation>Outside in</translation>
    </message>
    <message>
        <source>局部最近</source>
        <translation>Nearest next</translation>
    </message>
    <message>
        <source> 校正 </source>
        <translation> Calibrate </translation>
    </message>
    <message>
        <source>振镜校正...</source>
        <translation>Galvo calibration...</translation>
    </message>
    <message>
        <source> 设备设置 </source>
        <translation> Device </translation>
    </message>
    <message>
        <source>相机</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>激光参数</source>
        <translation>Laser parameters</translation>
    </message>
    <message>
        <source>电机设置</source>
        <translation>Motor settings</translation>
    </message>
    <message>
        <source>多卡设置</source>
        <translation>Cards</translation>
    </message>
    <message>
        <source>切割范围</source>
        <translation>Cutting range</translation>
    </message>
    <message>
        <source> 工艺 </source>
        <translation> Process </translation>
    </message>
    <message>
        <source>钻孔参数设置</source>
        <translation>Drilling parameters</translation>
    </message>
    <message>
        <source>阵列加工</source>
        <translation>Array processing</translation>
    </message>
    <message>
        <source>原点设定</source>
        <translation>Origin Settings</translation>
    </message>
    <message>
        <source>偏位设定</source>
        <translation>Head Offsets</translation>
    </message>
    <message>
        <source> 帮助 </source>
        <translation> Help </translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>繁體中文</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>权限管理</source>
        <translation>User rights</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>分离群组</source>
        <translation>Ungroup</translation>
    </message>
    <message>
        <source>窗口缩放</source>
        <translation>Window zoom</translation>
    </message>
    <message>
        <source>平移：请按住左键进行平移窗口,右键取消</source>
        <translation>Pan: hold the left button to move the view, right-click to cancel</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>全部观察</source>
        <translation>Fit all</translation>
    </message>
    <message>
        <source>选取观察</source>
        <translation>Fit selection</translation>
    </message>
    <message>
        <source>工作区域观察</source>
        <translation>Fit work area</translation>
    </message>
    <message>
        <source>选取全部对象</source>
        <translation>Select all objects</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>Invert selection</translation>
    </message>
    <message>
        <source>删除所选对象</source>
        <translation>Delete the selected objects</translation>
    </message>
    <message>
        <source>放置到原点</source>
        <translation>Place at the origin</translation>
    </message>
    <message>
        <source>放置到X轴</source>
        <translation>Place on the X axis</translation>
    </message>
    <message>
        <source>放置到Y轴</source>
        <translation>Place on the Y axis</translation>
    </message>
    <message>
        <source>X镜像</source>
        <translation>Mirror X</translation>
    </message>
    <message>
        <source>Y镜像</source>
        <translation>Mirror Y</translation>
    </message>
    <message>
        <source>工艺</source>
        <translation>Process </translation>
    </message>
    <message>
        <source>偏位</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>原点</source>
        <translation>Origin</translation>
    </message>
    <message>
        <source>急停</source>
        <translation>E-STOP</translation>
    </message>
    <message>
        <source>振镜分块</source>
        <translation>Galvo blocks</translation>
    </message>
    <message>
        <source>飞行参数</source>
        <translation>Flying parameters</translation>
    </message>
    <message>
        <source>速度-功率/频率曲线</source>
        <translation>Speed-power/frequency curves</translation>
    </message>
    <message>
        <source> 产线 </source>
        <translation> Line </translation>
    </message>
    <message>
        <source>平台参数</source>
        <translation>Platform stations</translation>
    </message>
    <message>
        <source>读码器设置</source>
        <translation>Code reader</translation>
    </message>
    <message>
        <source>信息系统</source>
        <translation>Information system</translation>
    </message>
    <message>
        <source>路径工艺</source>
        <translation>Path process</translation>
    </message>
    <message>
        <source>添加引线</source>
        <translation>Add leads</translation>
    </message>
    <message>
        <source>清除引线</source>
        <translation>Clear leads</translation>
    </message>
    <message>
        <source>添加微连</source>
        <translation>Add micro-joints</translation>
    </message>
    <message>
        <source>清除微连</source>
        <translation>Clear micro-joints</translation>
    </message>
    <message>
        <source>添加环切</source>
        <translation>Add ring cut</translation>
    </message>
    <message>
        <source>清除环切</source>
        <translation>Clear ring cut</translation>
    </message>
    <message>
        <source>添加补偿</source>
        <translation>Add compensation</translation>
    </message>
    <message>
        <source>清除补偿</source>
        <translation>Clear compensation</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>Clockwise</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>Counter-clockwise</translation>
    </message>
    <message>
        <source>设为阴切</source>
        <translation>Mark as negative</translation>
    </message>
    <message>
        <source>设为阳切</source>
        <translation>Mark as positive</translation>
    </message>
    <message>
        <source>自动识别阴阳</source>
        <translation>Identify negatives</translation>
    </message>
    <message>
        <source>添加过切</source>
        <translation>Add over-cut</translation>
    </message>
    <message>
        <source>添加缺口</source>
        <translation>Add gap</translation>
    </message>
    <message>
        <source>清除过切/缺口</source>
        <translation>Clear over-cut/gap</translation>
    </message>
    <message>
        <source>设为Mark点</source>
        <translation>Set as mark</translation>
    </message>
    <message>
        <source>取消Mark点</source>
        <translation>Clear mark</translation>
    </message>
    <message>
        <source>转为点</source>
        <translation>Convert to points</translation>
    </message>
    <message>
        <source>手动工艺</source>
        <translation>Manual process</translation>
    </message>
    <message>
        <source>设置起点</source>
        <translation>Set start point</translation>
    </message>
    <message>
        <source>设置起点：请点选闭合轮廓上的点，右键结束</source>
        <translation>Set start point: click a point on a closed contour, right click to finish</translation>
    </message>
    <message>
        <source>设置起点和引线</source>
        <translation>Set start point and lead</translation>
    </message>
    <message>
        <source>设置起点和引线：请指定引线起点，右键结束</source>
        <translation>Start point and lead: click where the lead begins, right click to finish</translation>
    </message>
    <message>
        <source>手动微连</source>
        <translation>Manual micro-joint</translation>
    </message>
    <message>
        <source>手动微连：请点选轮廓上的点，右键结束</source>
        <translation>Manual micro-joint: click a point on a contour, right click to finish</translation>
    </message>
    <message>
        <source>释放角</source>
        <translation>Release angle</translation>
    </message>
    <message>
        <source>释放角：请点选多段线的拐角，右键结束</source>
        <translation>Release angle: click a polyline corner, right click to finish</translation>
    </message>
    <message>
        <source>反向角</source>
        <translation>Reverse angle</translation>
    </message>
    <message>
        <source>反向角：请点选多段线的拐角，右键结束</source>
        <translation>Reverse angle: click a polyline corner, right click to finish</translation>
    </message>
    <message>
        <source>手动排序</source>
        <translation>Manual order</translation>
    </message>
    <message>
        <source>结束手动排序</source>
        <translation>End manual order</translation>
    </message>
    <message>
        <source>设置已加工...</source>
        <translation>Set processed...</translation>
    </message>
    <message>
        <source>引线检查</source>
        <translation>Check leads</translation>
    </message>
    <message>
        <source>一键优化</source>
        <translation>One-step optimisation</translation>
    </message>
    <message>
        <source>一键优化并居中</source>
        <translation>One-step optimisation and centre</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>自动振镜校正</source>
        <translation>Auto galvo calibration</translation>
    </message>
    <message>
        <source>窗口颜色</source>
        <translation>Window colour</translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>尺寸和中心</source>
        <translation>Size and centre</translation>
    </message>
    <message>
        <source>尺寸：%1 x %2，中心：(%3, %4)</source>
        <translation>Size: %1 x %2, centre: (%3, %4)</translation>
    </message>
    <message>
        <source>中心为停靠点</source>
        <translation>Dock at the centre</translation>
    </message>
    <message>
        <source>左上角为停靠点</source>
        <translation>Dock at the top left</translation>
    </message>
    <message>
        <source>左下角为停靠点</source>
        <translation>Dock at the bottom left</translation>
    </message>
    <message>
        <source>右上角为停靠点</source>
        <translation>Dock at the top right</translation>
    </message>
    <message>
        <source>右下角为停靠点</source>
        <translation>Dock at the bottom right</translation>
    </message>
    <message>
        <source>激光移到这里</source>
        <translation>Laser to here</translation>
    </message>
    <message>
        <source>平台移动到所选图形中心</source>
        <translation>Stage to the selection&apos;s centre</translation>
    </message>
    <message>
        <source>图形移动到当前平台位置</source>
        <translation>Selection to the stage position</translation>
    </message>
    <message>
        <source>相机移到此处</source>
        <translation>Camera to here</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>Clockwise</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>Counter-clockwise</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>Arc</translation>
    </message>
    <message>
        <source>剪切 (Ctrl+X)</source>
        <translation>Cut (Ctrl+X)</translation>
    </message>
    <message>
        <source>复制 (Ctrl+C)</source>
        <translation>Copy (Ctrl+C)</translation>
    </message>
    <message>
        <source>粘贴 (Ctrl+V)</source>
        <translation>Paste (Ctrl+V)</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>请指定轮廓上的起点</source>
        <translation>Click the start point on the contour</translation>
    </message>
    <message>
        <source>起点靠近此处</source>
        <translation>Start point near here</translation>
    </message>
</context>
<context>
    <name>MarkConfigDialog</name>
    <message>
        <source>配置参数</source>
        <translation>Laser parameters</translation>
    </message>
    <message>
        <source>激光控制</source>
        <translation>Laser control</translation>
    </message>
    <message>
        <source>输入端口</source>
        <translation>Input ports</translation>
    </message>
    <message>
        <source>输出端口</source>
        <translation>Output ports</translation>
    </message>
    <message>
        <source>激光器类型</source>
        <translation>Laser type</translation>
    </message>
    <message>
        <source>Q开关</source>
        <translation>Q switch</translation>
    </message>
    <message>
        <source>使用数字Q开关驱动器</source>
        <translation>Digital Q-switch driver</translation>
    </message>
    <message>
        <source>当首脉冲抑制结束开Q开关</source>
        <translation>Open Q switch after first-pulse suppression</translation>
    </message>
    <message>
        <source>首脉冲抑制:</source>
        <translation>First-pulse suppression:</translation>
    </message>
    <message>
        <source>脉冲反转</source>
        <translation>Invert pulse</translation>
    </message>
    <message>
        <source>漏光处理</source>
        <translation>Light-leak handling</translation>
    </message>
    <message>
        <source>MOPA光纤</source>
        <translation>MOPA fibre</translation>
    </message>
    <message>
        <source>开启MO延时:</source>
        <translation>MO on delay:</translation>
    </message>
    <message>
        <source>使能脉冲宽度设置</source>
        <translation>Enable pulse width</translation>
    </message>
    <message>
        <source>类型:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>连续模式</source>
        <translation>Continuous mode</translation>
    </message>
    <message>
        <source>波形:</source>
        <translation>Waveform:</translation>
    </message>
    <message>
        <source>待机功率:</source>
        <translation>Standby power:</translation>
    </message>
    <message>
        <source>使能PWM信号输出</source>
        <translation>Enable PWM output</translation>
    </message>
    <message>
        <source>最大PWM信号:</source>
        <translation>Max PWM:</translation>
    </message>
    <message>
        <source>最小PWM信号:</source>
        <translation>Min PWM:</translation>
    </message>
    <message>
        <source>功率映射</source>
        <translation>Power Mapping</translation>
    </message>
    <message>
        <source>使能预电离</source>
        <translation>Enable pre-ionisation</translation>
    </message>
    <message>
        <source>Q脉宽:</source>
        <translation>Q pulse width:</translation>
    </message>
    <message>
        <source>脉冲频率:</source>
        <translation>Pulse frequency:</translation>
    </message>
    <message>
        <source>使能CO2首脉冲抑制</source>
        <translation>CO2 first-pulse suppression</translation>
    </message>
    <message>
        <source>首脉冲抑制起始功率:</source>
        <translation>Suppression start power:</translation>
    </message>
    <message>
        <source>首脉冲抑制功率增量:</source>
        <translation>Suppression power step:</translation>
    </message>
    <message>
        <source>测试激光</source>
        <translation>Laser test</translation>
    </message>
    <message>
        <source>功率:</source>
        <translation>Power:</translation>
    </message>
    <message>
        <source>频率:</source>
        <translation>Frequency:</translation>
    </message>
    <message>
        <source>调Q脉宽:</source>
        <translation>Q pulse width:</translation>
    </message>
    <message>
        <source>保持时间:</source>
        <translation>Hold time:</translation>
    </message>
    <message>
        <source>开启激光</source>
        <translation>Laser on</translation>
    </message>
    <message>
        <source>关闭激光</source>
        <translation>Laser off</translation>
    </message>
    <message>
        <source>保持激光</source>
        <translation>Hold laser</translation>
    </message>
    <message>
        <source>关闭红光</source>
        <translation>Red light off</translation>
    </message>
    <message>
        <source>开启红光</source>
        <translation>Red light on</translation>
    </message>
    <message>
        <source>是否启用停止加工端口 </source>
        <translation>Use stop-processing ports </translation>
    </message>
    <message>
        <source>停止加工输入端口</source>
        <translation>Stop-processing inputs</translation>
    </message>
    <message>
        <source>是否启用周期输出端口 </source>
        <translation>Use periodic output ports </translation>
    </message>
    <message>
        <source>周期输出端口</source>
        <translation>Periodic outputs</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>周期(s)</source>
        <translation>Cycle (s)</translation>
    </message>
    <message>
        <source>持续时间(s)</source>
        <translation>Duration (s)</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>MarkSettingDialog</name>
    <message>
        <source>高级标刻参数</source>
        <translation>Advanced Marking Parameters</translation>
    </message>
    <message>
        <source>振镜参数</source>
        <translation>Galvo parameters</translation>
    </message>
    <message>
        <source>跳转速度</source>
        <translation>Jump speed</translation>
    </message>
    <message>
        <source>最大跳转延时</source>
        <translation>Max. jump delay</translation>
    </message>
    <message>
        <source>最小跳转延时</source>
        <translation>Min. jump delay</translation>
    </message>
    <message>
        <source>最大跳转长度极限</source>
        <translation>Max. jump length</translation>
    </message>
    <message>
        <source>激光填充优化</source>
        <translation>Optimise laser fill</translation>
    </message>
    <message>
        <source>PSO参数</source>
        <translation>PSO parameters</translation>
    </message>
    <message>
        <source>首脉冲高电平</source>
        <translation>First pulse high</translation>
    </message>
    <message>
        <source>首脉冲延时</source>
        <translation>First pulse delay</translation>
    </message>
    <message>
        <source>脉冲低电平</source>
        <translation>Pulse low</translation>
    </message>
    <message>
        <source>首脉冲低电平</source>
        <translation>First pulse low</translation>
    </message>
    <message>
        <source>脉冲高电平</source>
        <translation>Pulse high</translation>
    </message>
    <message>
        <source>间距</source>
        <translation>Spacing</translation>
    </message>
    <message>
        <source>启用PSO</source>
        <translation>Use PSO</translation>
    </message>
    <message>
        <source>切割参数</source>
        <translation>Cutting parameters</translation>
    </message>
    <message>
        <source>进给高度:</source>
        <translation>Feed height:</translation>
    </message>
    <message>
        <source>直线加速度:</source>
        <translation>Line acceleration:</translation>
    </message>
    <message>
        <source>线宽:</source>
        <translation>Line width:</translation>
    </message>
    <message>
        <source>振镜范围Y:</source>
        <translation>Galvo range Y:</translation>
    </message>
    <message>
        <source>分块高度:</source>
        <translation>Block height:</translation>
    </message>
    <message>
        <source>加工次数:</source>
        <translation>Passes:</translation>
    </message>
    <message>
        <source>转弯加速度:</source>
        <translation>Corner acceleration:</translation>
    </message>
    <message>
        <source>图形跳转速度:</source>
        <translation>Shape jump speed:</translation>
    </message>
    <message>
        <source>画圆间距:</source>
        <translation>Circle spacing:</translation>
    </message>
    <message>
        <source>获取数据</source>
        <translation>Get data</translation>
    </message>
    <message>
        <source>Z轴焦点:</source>
        <translation>Z focus:</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>目标速度:</source>
        <translation>Target speed:</translation>
    </message>
    <message>
        <source>振镜范围X:</source>
        <translation>Galvo range X:</translation>
    </message>
    <message>
        <source>分块宽度:</source>
        <translation>Block width:</translation>
    </message>
    <message>
        <source>数据规划</source>
        <translation>Plan data</translation>
    </message>
    <message>
        <source>使用分块加工</source>
        <translation>Process in blocks</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MarkingDialog</name>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>标刻中</source>
        <translation>Marking...</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>当前图形加工完成将暂停</source>
        <translation>Pausing after this figure</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>已完成 %1 / %2</source>
        <translation>Done %1 / %2</translation>
    </message>
    <message>
        <source>已完成 %1</source>
        <translation>Done %1</translation>
    </message>
    <message>
        <source>用时 %1</source>
        <translation>Time %1</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>正在加工!请勿输入开始加工信号</source>
        <translation>Processing! Do not send a start signal</translation>
    </message>
    <message>
        <source>没有加工数据</source>
        <translation>No processing data</translation>
    </message>
    <message>
        <source>超出切割范围</source>
        <translation>Outside the cutting range</translation>
    </message>
    <message>
        <source>抓靶失败,本次不加工</source>
        <translation>Mark capture failed, this cell is not processed</translation>
    </message>
    <message>
        <source>第一张卡未连接，不创建飞行驱动</source>
        <translation>Card 1 is not connected, no flying driver is created</translation>
    </message>
    <message>
        <source>连接失败！</source>
        <translation>Connection failed!</translation>
    </message>
    <message>
        <source>板卡1未连接, 坐标系未定义</source>
        <translation>Card 1 is not connected, the coordinate system is not defined</translation>
    </message>
    <message>
        <source>板卡1未连接</source>
        <translation>Card 1 is not connected</translation>
    </message>
    <message>
        <source>Z轴回零超时...</source>
        <translation>Z axis homing timed out...</translation>
    </message>
    <message>
        <source>回零开始....</source>
        <translation>Homing started....</translation>
    </message>
    <message>
        <source>Z轴回零失败！</source>
        <translation>Z axis homing failed!</translation>
    </message>
    <message>
        <source>XY轴回零失败！</source>
        <translation>XY axis homing failed!</translation>
    </message>
    <message>
        <source>回零超时...</source>
        <translation>Homing timed out...</translation>
    </message>
    <message>
        <source>卡1未连接, 不设置零点</source>
        <translation>Card 1 is not connected, the zero point is not set</translation>
    </message>
    <message>
        <source>QCW150 连接失败 </source>
        <translation>QCW150 connection failed </translation>
    </message>
    <message>
        <source>卡一 轴数据读取异常!</source>
        <translation>Card 1: reading the axis data failed!</translation>
    </message>
    <message>
        <source>卡二 轴数据读取异常!</source>
        <translation>Card 2: reading the axis data failed!</translation>
    </message>
    <message>
        <source>平台轴到负极限超时...</source>
        <translation>A platform axis timed out on its way to the negative limit...</translation>
    </message>
    <message>
        <source>XY轴回零超时...</source>
        <translation>XY axis homing timed out...</translation>
    </message>
    <message>
        <source>板卡未连接, 不能试刻</source>
        <translation>The card is not connected: no test mark</translation>
    </message>
    <message>
        <source>轴位置读取失败, 不设置零点</source>
        <translation>Reading the axis position failed: the zero point is not set</translation>
    </message>
    <message>
        <source>开始钻孔,加工孔数： %1</source>
        <translation>Drilling started, holes: %1</translation>
    </message>
    <message>
        <source>XY移动 %1 %2</source>
        <translation>XY move %1 %2</translation>
    </message>
    <message>
        <source>加工完成 %1 %2</source>
        <translation>Processing complete %1 %2</translation>
    </message>
    <message>
        <source>头 %1 加工完成...</source>
        <translation>Head %1 processing complete...</translation>
    </message>
    <message>
        <source>头 %1 加工完成</source>
        <translation>Head %1 processing complete</translation>
    </message>
    <message>
        <source>头 %1 加工完成第 %2 次加工</source>
        <translation>Head %1 completed pass %2</translation>
    </message>
    <message>
        <source>头 %1 加工完成第 %2 次抬升</source>
        <translation>Head %1 completed lift %2</translation>
    </message>
    <message>
        <source>钻孔参数无效: %1</source>
        <translation>Invalid drilling parameters: %1</translation>
    </message>
    <message>
        <source>加工未完成, 未加工的阵列单元: %1</source>
        <translation>Processing not complete, array cells not processed: %1</translation>
    </message>
    <message>
        <source>管理加工线程执行结束 %1</source>
        <translation>Processing manager thread finished %1</translation>
    </message>
    <message>
        <source>加工结束后发信号 %1</source>
        <translation>End-of-processing signal sent %1</translation>
    </message>
    <message>
        <source>加工结束后发信号2 %1</source>
        <translation>End-of-processing signal 2 sent %1</translation>
    </message>
    <message>
        <source>Mcc命令 -&gt; %1</source>
        <translation>Mcc command -&gt; %1</translation>
    </message>
    <message>
        <source>Mcc回应 &lt;= %1</source>
        <translation>Mcc reply &lt;= %1</translation>
    </message>
    <message>
        <source>X Y均往负限位走: %1</source>
        <translation>X and Y both moving to the negative limit: %1</translation>
    </message>
    <message>
        <source>轴: %1 开始回零</source>
        <translation>Axis: %1 homing started</translation>
    </message>
    <message>
        <source>设置零点后: %1 %2</source>
        <translation>After setting the zero point: %1 %2</translation>
    </message>
    <message>
        <source>输入端口%1: %2</source>
        <translation>Input port %1: %2</translation>
    </message>
    <message>
        <source>打开文件%1</source>
        <translation>Open file %1</translation>
    </message>
    <message>
        <source>设置文件无法写入: %1 (%2)</source>
        <translation>Setup file cannot be written: %1 (%2)</translation>
    </message>
    <message>
        <source>曲线文件无法写入: %1 (%2)</source>
        <translation>Curve file cannot be written: %1 (%2)</translation>
    </message>
    <message>
        <source>参数保存成功</source>
        <translation>Parameters saved</translation>
    </message>
    <message>
        <source>自动振镜校正参数保存成功</source>
        <translation>Automatic galvo calibration parameters saved</translation>
    </message>
    <message>
        <source>开始启动加工线程...</source>
        <translation>Starting the processing threads...</translation>
    </message>
    <message>
        <source>启动 DrillOneEntThread::run()</source>
        <translation>Starting DrillOneEntThread::run()</translation>
    </message>
    <message>
        <source>模式一 振镜加工</source>
        <translation>Mode one, galvo processing</translation>
    </message>
    <message>
        <source>普通加工</source>
        <translation>Normal processing</translation>
    </message>
    <message>
        <source>平台到位，允许加工</source>
        <translation>Platform in place, processing allowed</translation>
    </message>
    <message>
        <source>等待加工结束...</source>
        <translation>Waiting for processing to end...</translation>
    </message>
    <message>
        <source>钻孔结束</source>
        <translation>Drilling finished</translation>
    </message>
    <message>
        <source>执行振镜回零</source>
        <translation>Homing the galvos</translation>
    </message>
    <message>
        <source>清理加工线程</source>
        <translation>Cleaning up the processing threads</translation>
    </message>
    <message>
        <source>停止轴动作</source>
        <translation>Stopping the axes</translation>
    </message>
    <message>
        <source>未启用双驱</source>
        <translation>Dual drive not enabled</translation>
    </message>
    <message>
        <source>Z轴:开始回零</source>
        <translation>Z axis: homing started</translation>
    </message>
    <message>
        <source>XY轴:开始回零</source>
        <translation>XY axes: homing started</translation>
    </message>
    <message>
        <source>打开文件失败</source>
        <translation>Opening the file failed</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation>Saving the file failed</translation>
    </message>
    <message>
        <source>开始加工第 %1 个图形... %2</source>
        <translation>Processing shape %1... %2</translation>
    </message>
    <message>
        <source>移动平台到第 %1 个图形...</source>
        <translation>Moving the platform to shape %1...</translation>
    </message>
    <message>
        <source>设置轴速度 %1 %2 %3</source>
        <translation>Set axis speed %1 %2 %3</translation>
    </message>
    <message>
        <source>工位 %1 的抓靶偏移数据: %2 , %3 %4</source>
        <translation>Station %1 mark capture offset: %2 , %3 %4</translation>
    </message>
    <message>
        <source>去加工起始点的速度: %1</source>
        <translation>Speed to the processing start point: %1</translation>
    </message>
    <message>
        <source>等待Z %1 到加工起始点: %2</source>
        <translation>Waiting for Z %1 at the processing start point: %2</translation>
    </message>
    <message>
        <source>头 %1 开始第 %2 次加工...</source>
        <translation>Head %1 starting pass %2...</translation>
    </message>
    <message>
        <source>单次时间： %1 加工数： %2 总时间： %3</source>
        <translation>Pass time: %1 processed: %2 total time: %3</translation>
    </message>
    <message>
        <source>开始出光: %1 指令条数, %2</source>
        <translation>Laser on: %1 commands, %2</translation>
    </message>
    <message>
        <source>文件&quot;%1&quot;不存在</source>
        <translation>File &quot;%1&quot; does not exist</translation>
    </message>
    <message>
        <source>流水线加工...</source>
        <translation>Production line processing...</translation>
    </message>
    <message>
        <source>振镜模式加工中...</source>
        <translation>Processing in galvo mode...</translation>
    </message>
    <message>
        <source>电机-振镜模式加工中...</source>
        <translation>Processing in motor-galvo mode...</translation>
    </message>
    <message>
        <source>加工结束，正在回到下料位</source>
        <translation>Processing finished, returning to the unloading position</translation>
    </message>
    <message>
        <source>下料位已到达</source>
        <translation>Unloading position reached</translation>
    </message>
    <message>
        <source>XYZ正在移动到指定位置</source>
        <translation>XYZ moving to the set position</translation>
    </message>
    <message>
        <source>XYZ已到达到指定位置</source>
        <translation>XYZ reached the set position</translation>
    </message>
    <message>
        <source>加工开启吹气</source>
        <translation>Gas on for processing</translation>
    </message>
    <message>
        <source>加工开始吹气</source>
        <translation>Gas on at the start of processing</translation>
    </message>
    <message>
        <source>加工结束后停止吹气</source>
        <translation>Gas off after processing</translation>
    </message>
    <message>
        <source>XYZ移动到起始点</source>
        <translation>XYZ moving to the start point</translation>
    </message>
    <message>
        <source>处理图形...</source>
        <translation>Processing the shapes...</translation>
    </message>
    <message>
        <source>处理图形结束...</source>
        <translation>Shapes processed...</translation>
    </message>
    <message>
        <source>加工完成!</source>
        <translation>Processing complete!</translation>
    </message>
    <message>
        <source>轴已全部到位退出</source>
        <translation>All axes in place, leaving</translation>
    </message>
    <message>
        <source>停止加工退出,轴未全部就位</source>
        <translation>Processing stopped, not all axes in place</translation>
    </message>
    <message>
        <source>振镜数据发送失败</source>
        <translation>Sending the galvo data failed</translation>
    </message>
    <message>
        <source>没有加工对象</source>
        <translation>Nothing to process</translation>
    </message>
    <message>
        <source>运动程序下载失败!</source>
        <translation>Downloading the motion program failed!</translation>
    </message>
    <message>
        <source>mark点数量不对，请重新设置!</source>
        <translation>Wrong number of mark points, please set them again!</translation>
    </message>
    <message>
        <source>当前图形的图层是: %1</source>
        <translation>The current shape&apos;s layer is: %1</translation>
    </message>
    <message>
        <source>加工至: %1 次，停止加工</source>
        <translation>Processed %1 times, stopping</translation>
    </message>
    <message>
        <source>图形序号: %1 ,图层: %2 不加工</source>
        <translation>Shape %1 , layer %2 not processed</translation>
    </message>
    <message>
        <source>加工线程运行中, 不能启动: %1</source>
        <translation>The processing thread is running, cannot start: %1</translation>
    </message>
    <message>
        <source>等待超时: %1</source>
        <translation>Wait timed out: %1</translation>
    </message>
    <message>
        <source>发送失败, 卡%1</source>
        <translation>Sending failed, card %1</translation>
    </message>
    <message>
        <source>层%1频率无效, 不写激光时序</source>
        <translation>Layer %1 frequency invalid, laser timing not written</translation>
    </message>
    <message>
        <source>层%1频率无效, 不写跳转功率</source>
        <translation>Layer %1 frequency invalid, jump power not written</translation>
    </message>
    <message>
        <source>层%1没有速度曲线, 不加工该图形</source>
        <translation>Layer %1 has no speed curve, the shape is not processed</translation>
    </message>
    <message>
        <source>第 %1 mark点识别失败</source>
        <translation>Mark point %1 recognition failed</translation>
    </message>
    <message>
        <source>循环加工前i: %1</source>
        <translation>Before loop processing i: %1</translation>
    </message>
    <message>
        <source>连续加工后i: %1</source>
        <translation>After continuous processing i: %1</translation>
    </message>
    <message>
        <source>未知的加工类型, 不加工: %1</source>
        <translation>Unknown processing kind, not processed: %1</translation>
    </message>
    <message>
        <source>加工线程未在%1ms内结束</source>
        <translation>The processing thread did not end within %1ms</translation>
    </message>
    <message>
        <source>PLC 连接失败 (%1:%2): %3</source>
        <translation>PLC connection failed (%1:%2): %3</translation>
    </message>
    <message>
        <source>PLC 连接中断, 命令未能发出: %1</source>
        <translation>PLC connection lost, the command was not sent: %1</translation>
    </message>
    <message>
        <source>PLC 无回复 (%1 ms): %2</source>
        <translation>No reply from the PLC (%1 ms): %2</translation>
    </message>
    <message>
        <source>PLC 回复缺少结束符(CR): %1 (命令: %2)</source>
        <translation>PLC reply without its end (CR): %1 (command: %2)</translation>
    </message>
    <message>
        <source>PLC 连接中断, 等待回复时断开: %1</source>
        <translation>PLC connection lost while waiting for the reply: %1</translation>
    </message>
    <message>
        <source>PLC 返回错误响应, 错误代码 %1: %2</source>
        <translation>The PLC answered with an error, code %1: %2</translation>
    </message>
    <message>
        <source>PLC 回复格式错误: %1</source>
        <translation>Malformed PLC reply: %1</translation>
    </message>
    <message>
        <source>PLC 回复校验码(BCC)错误, 应为 %1, 收到 %2: %3</source>
        <translation>PLC reply with a wrong block check (BCC), expected %1, received %2: %3</translation>
    </message>
    <message>
        <source>PLC 回复不属于此命令: %1</source>
        <translation>The PLC reply is not for this command: %1</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_qc上传成功, HTTP状态 %1, 回复: %2</source>
        <translation>3.Trace laser code vb_bc_qc uploaded, HTTP status %1, reply: %2</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_le上传成功, HTTP状态 %1, 回复: %2</source>
        <translation>3.Trace laser code vb_bc_le uploaded, HTTP status %1, reply: %2</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_qc上传失败: %1, HTTP状态 %2, 回复: %3</source>
        <translation>3.Trace laser code vb_bc_qc upload failed: %1, HTTP status %2, reply: %3</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_le上传失败: %1, HTTP状态 %2, 回复: %3</source>
        <translation>3.Trace laser code vb_bc_le upload failed: %1, HTTP status %2, reply: %3</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_qc上传超时 (%1 ms)</source>
        <translation>3.Trace laser code vb_bc_qc upload timed out (%1 ms)</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_le上传超时 (%1 ms)</source>
        <translation>3.Trace laser code vb_bc_le upload timed out (%1 ms)</translation>
    </message>
    <message>
        <source>5、卡站接口请求失败: %1, HTTP状态 %2, 回复: %3</source>
        <translation>5. Station check request failed: %1, HTTP status %2, reply: %3</translation>
    </message>
    <message>
        <source>5、卡站接口请求超时 (%1 ms)</source>
        <translation>5. Station check request timed out (%1 ms)</translation>
    </message>
    <message>
        <source>Trace上传失败, %1 条记录等待重传: %2</source>
        <translation>Trace upload failed, %1 records wait to be sent again: %2</translation>
    </message>
    <message>
        <source>等待上传的Trace记录过多, 丢弃最早的一条: %1</source>
        <translation>Too many Trace records wait for upload; the oldest is dropped: %1</translation>
    </message>
    <message>
        <source>绘图文件已损坏: 声明的长度超出文件内容 (%1 字节)</source>
        <translation>The drawing file is damaged: a length it announces exceeds its content (%1 bytes)</translation>
    </message>
    <message>
        <source>参数编辑密码未设置</source>
        <translation>The access code of the parameter editor is not set</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>板卡%1已连接</source>
        <translation>Card %1 is connected</translation>
    </message>
    <message>
        <source>板卡%1未连接</source>
        <translation>Card %1 is not connected</translation>
    </message>
    <message>
        <source>负极限检测结束</source>
        <translation>Negative limit search finished</translation>
    </message>
    <message>
        <source>开始回零</source>
        <translation>Homing started</translation>
    </message>
    <message>
        <source>停止回零</source>
        <translation>Homing stopped</translation>
    </message>
    <message>
        <source>全部轴回零完成!</source>
        <translation>All axes homed!</translation>
    </message>
    <message>
        <source>正在回零, 不再启动</source>
        <translation>Homing under way, not started again</translation>
    </message>
    <message>
        <source>当前已在机械零位状态</source>
        <translation>Already at the machine zero</translation>
    </message>
    <message>
        <source>启用双驱</source>
        <translation>Dual drive enabled</translation>
    </message>
    <message>
        <source>移动到所选图形中心</source>
        <translation>Moving to the centre of the selected shapes</translation>
    </message>
    <message>
        <source>移动所选图形到平台位置</source>
        <translation>Moving the selected shapes to the platform position</translation>
    </message>
    <message>
        <source>设置零点</source>
        <translation>Setting the zero point</translation>
    </message>
    <message>
        <source>当前平台是 1</source>
        <translation>The current platform is 1</translation>
    </message>
    <message>
        <source>当前平台是2</source>
        <translation>The current platform is 2</translation>
    </message>
    <message>
        <source>轴号选择错误!</source>
        <translation>Wrong axis number!</translation>
    </message>
    <message>
        <source>试刻...</source>
        <translation>Test marking...</translation>
    </message>
    <message>
        <source>停止...</source>
        <translation>Stopping...</translation>
    </message>
    <message>
        <source>准备重连相机</source>
        <translation>Reconnecting the camera</translation>
    </message>
    <message>
        <source>重连成功!</source>
        <translation>Reconnected!</translation>
    </message>
    <message>
        <source>重连失败!</source>
        <translation>Reconnecting failed!</translation>
    </message>
    <message>
        <source>参数验证通过</source>
        <translation>Parameters checked</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>阵列加工参数保存完成</source>
        <translation>Array processing parameters saved</translation>
    </message>
    <message>
        <source>需重启生效</source>
        <translation>Takes effect after a restart</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>卡%1的通讯地址无效, 不连接: %2:%3</source>
        <translation>Card %1&apos;s address is invalid, not connecting: %2:%3</translation>
    </message>
    <message>
        <source>%1: 板卡%2未连接, 不移动</source>
        <translation>%1: card %2 is not connected, no move</translation>
    </message>
    <message>
        <source>%1: 目标位置超出范围: %2</source>
        <translation>%1: target position out of range: %2</translation>
    </message>
    <message>
        <source>板卡%1未执行: %2</source>
        <translation>Card %1 did not execute: %2</translation>
    </message>
    <message>
        <source>removeZ: 未配置Z轴(序号%1), 不发送</source>
        <translation>removeZ: no Z axis configured (entry %1), nothing sent</translation>
    </message>
    <message>
        <source>removeZ: 板卡%1未连接</source>
        <translation>removeZ: card %1 is not connected</translation>
    </message>
    <message>
        <source>轴%1回零超时...</source>
        <translation>Axis %1 homing timed out...</translation>
    </message>
    <message>
        <source>轴号有误!: %1</source>
        <translation>Wrong axis number!: %1</translation>
    </message>
    <message>
        <source>轴%1目标超出范围: %2</source>
        <translation>Axis %1 target out of range: %2</translation>
    </message>
    <message>
        <source>X轴有误!: %1</source>
        <translation>Wrong X axis!: %1</translation>
    </message>
    <message>
        <source>Y轴有误!: %1</source>
        <translation>Wrong Y axis!: %1</translation>
    </message>
    <message>
        <source>XY目标超出范围: %1, %2</source>
        <translation>XY target out of range: %1, %2</translation>
    </message>
    <message>
        <source>X轴动命令:%1</source>
        <translation>X axis move command:%1</translation>
    </message>
    <message>
        <source>Y轴动命令:%1</source>
        <translation>Y axis move command:%1</translation>
    </message>
    <message>
        <source>平台%1无零点, 不设置零点</source>
        <translation>Platform %1 has no zero point, the zero point is not set</translation>
    </message>
    <message>
        <source>得到的状态: %1</source>
        <translation>State read: %1</translation>
    </message>
    <message>
        <source>设置的输出信号: %1</source>
        <translation>Output signal set: %1</translation>
    </message>
    <message>
        <source>当前选择轴:%1</source>
        <translation>Selected axis:%1</translation>
    </message>
    <message>
        <source>图像大小: %1 %2</source>
        <translation>Image size: %1 %2</translation>
    </message>
    <message>
        <source> 显示错误或日志记录</source>
        <translation> Show the error or log it</translation>
    </message>
    <message>
        <source>1  非填充图形等待缓冲区执行结束</source>
        <translation>1  Non-hatch shape: waiting for the buffer to finish</translation>
    </message>
    <message>
        <source>2个mark点，可确定平移旋转</source>
        <translation>2 mark points: offset and rotation can be found</translation>
    </message>
    <message>
        <source>3.Trace读码_vb_bc_qc:无效的JSON响应数据</source>
        <translation>3.Trace code read _vb_bc_qc: invalid JSON reply</translation>
    </message>
    <message>
        <source>3.Trace读码_vb_bc_qc回复为空</source>
        <translation>3.Trace code read _vb_bc_qc: empty reply</translation>
    </message>
    <message>
        <source>4个mark点，可确定平移旋转（四个顶点）</source>
        <translation>4 mark points: offset and rotation can be found (four corners)</translation>
    </message>
    <message>
        <source>5、Trace卡站接口:无效的JSON响应数据</source>
        <translation>5. Trace station check: invalid JSON reply</translation>
    </message>
    <message>
        <source>5、Trace卡站接口:无效的after响应数据</source>
        <translation>5. Trace station check: invalid &quot;after&quot; reply</translation>
    </message>
    <message>
        <source>5、卡站接口回复为空</source>
        <translation>5. Station check: empty reply</translation>
    </message>
    <message>
        <source>8个mark点，可确定平移旋转（一条边2个mark点）</source>
        <translation>8 mark points: offset and rotation can be found (2 mark points a side)</translation>
    </message>
    <message>
        <source>MR_TraceCheck 数据格式不是1个不正确</source>
        <translation>MR_TraceCheck: the data is not one record, not valid</translation>
    </message>
    <message>
        <source>Mark点未全部识别, 不应用结果</source>
        <translation>Not every mark point was recognised: the result is not applied</translation>
    </message>
    <message>
        <source>PLC 连接异常!</source>
        <translation>PLC connection error!</translation>
    </message>
    <message>
        <source>PLCTcpSocket 服务器有反应</source>
        <translation>PLCTcpSocket: the server answers</translation>
    </message>
    <message>
        <source>PLC请求停止, 停止加工</source>
        <translation>The PLC asked to stop: processing stops</translation>
    </message>
    <message>
        <source>QCW150 连接成功 </source>
        <translation>QCW150 connected </translation>
    </message>
    <message>
        <source>Trace数据保存成功</source>
        <translation>Trace data saved</translation>
    </message>
    <message>
        <source>Z1开始抬升</source>
        <translation>Z1 lifting</translation>
    </message>
    <message>
        <source>Z3开始抬升</source>
        <translation>Z3 lifting</translation>
    </message>
    <message>
        <source>Z轴回起始点</source>
        <translation>Z axis back to the start point</translation>
    </message>
    <message>
        <source>Z轴开始等待缓冲区是否结束</source>
        <translation>Z axis: waiting for the buffer to finish</translation>
    </message>
    <message>
        <source>Z轴未到清晰位置, 停止抓靶</source>
        <translation>The Z axis is not at the focus position: mark capture stops</translation>
    </message>
    <message>
        <source>Z轴跟随线程运行中</source>
        <translation>Z axis following thread running</translation>
    </message>
    <message>
        <source>[ERROR]GMBUF FULL: 缓冲区长时间未下降</source>
        <translation>[ERROR]GMBUF FULL: the buffer has not gone down for long</translation>
    </message>
    <message>
        <source>mark偏移识别失败</source>
        <translation>Mark offset recognition failed</translation>
    </message>
    <message>
        <source>mark点不存在!</source>
        <translation>No mark point!</translation>
    </message>
    <message>
        <source>mark点数量过少，无法识别</source>
        <translation>Too few mark points to recognise</translation>
    </message>
    <message>
        <source>seekTargetPlat1 f返回 false</source>
        <translation>seekTargetPlat1 returned false</translation>
    </message>
    <message>
        <source>sendGmCnc 缓冲区未执行完</source>
        <translation>sendGmCnc: the buffer has not finished</translation>
    </message>
    <message>
        <source>setDstPolygonInfo 中平台无效</source>
        <translation>setDstPolygonInfo: invalid platform</translation>
    </message>
    <message>
        <source>setQTransform 中平台无效</source>
        <translation>setQTransform: invalid platform</translation>
    </message>
    <message>
        <source>users.init 不完整，改为输入初始密码</source>
        <translation>users.init is incomplete: the initial passwords are asked instead</translation>
    </message>
    <message>
        <source>workOffset.ini 保存失败</source>
        <translation>Saving workOffset.ini failed</translation>
    </message>
    <message>
        <source>一个mark点，仅计算平移值</source>
        <translation>One mark point: only the offset is found</translation>
    </message>
    <message>
        <source>不上传</source>
        <translation>Not uploaded</translation>
    </message>
    <message>
        <source>不出光计算当前列表</source>
        <translation>Current list computed without laser</translation>
    </message>
    <message>
        <source>不回零....</source>
        <translation>No homing....</translation>
    </message>
    <message>
        <source>不能全为空格</source>
        <translation>Must not be all blanks</translation>
    </message>
    <message>
        <source>专门检测线程启动</source>
        <translation>Watch thread started</translation>
    </message>
    <message>
        <source>两个缓冲区同时执行end</source>
        <translation>Both buffers ran end together</translation>
    </message>
    <message>
        <source>主动停止加工线程...判断结束</source>
        <translation>Processing thread stopped on request... check done</translation>
    </message>
    <message>
        <source>主动停止加工线程111</source>
        <translation>Processing thread stopped on request 111</translation>
    </message>
    <message>
        <source>九点测试...</source>
        <translation>Nine-point test...</translation>
    </message>
    <message>
        <source>仍不启用PLC</source>
        <translation>PLC still not in use</translation>
    </message>
    <message>
        <source>仿射变换估计失败</source>
        <translation>Estimating the affine transform failed</translation>
    </message>
    <message>
        <source>保存失败!</source>
        <translation>Saving failed!</translation>
    </message>
    <message>
        <source>保存成功!</source>
        <translation>Saved!</translation>
    </message>
    <message>
        <source>保存的mark点模板信息:</source>
        <translation>Saved mark point template:</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>停止信号 结束</source>
        <translation>Stop signal: ended</translation>
    </message>
    <message>
        <source>停止飞行线程，停止规划...</source>
        <translation>Stopping the flying thread and the planning...</translation>
    </message>
    <message>
        <source>像素比计算失败: 移动距离为0</source>
        <translation>Computing the pixel ratio failed: the move distance is 0</translation>
    </message>
    <message>
        <source>关闭4个缓冲区</source>
        <translation>Closing the 4 buffers</translation>
    </message>
    <message>
        <source>关闭缓冲区1</source>
        <translation>Closing buffer 1</translation>
    </message>
    <message>
        <source>关闭缓冲区2</source>
        <translation>Closing buffer 2</translation>
    </message>
    <message>
        <source>其他流程</source>
        <translation>Other sequence</translation>
    </message>
    <message>
        <source>准备清洁流程</source>
        <translation>Preparing the cleaning sequence</translation>
    </message>
    <message>
        <source>分析是否加工 平台 有误</source>
        <translation>Deciding whether to process: wrong platform</translation>
    </message>
    <message>
        <source>创建ini数据</source>
        <translation>Creating the ini data</translation>
    </message>
    <message>
        <source>初始化ImagingCamera驱动库失败！</source>
        <translation>Initialising the ImagingCamera driver library failed!</translation>
    </message>
    <message>
        <source>加工</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>加工进行中, 不能再次启动</source>
        <translation>Processing under way: cannot start again</translation>
    </message>
    <message>
        <source>加载MVCameraControl.dll失败</source>
        <translation>Loading MVCameraControl.dll failed</translation>
    </message>
    <message>
        <source>动态Z轴测试启动加工</source>
        <translation>Dynamic Z axis test: processing started</translation>
    </message>
    <message>
        <source>半沉孔情况</source>
        <translation>Half counterbore</translation>
    </message>
    <message>
        <source>卡1上传数据为空</source>
        <translation>Card 1 uploaded no data</translation>
    </message>
    <message>
        <source>取走料片，等待重新抓靶</source>
        <translation>Sheet taken away: waiting for a new mark capture</translation>
    </message>
    <message>
        <source>向csv添加数据</source>
        <translation>Adding data to the csv</translation>
    </message>
    <message>
        <source>启动二维飞行失败！</source>
        <translation>Starting the 2D flying failed!</translation>
    </message>
    <message>
        <source>启动回零</source>
        <translation>Homing started</translation>
    </message>
    <message>
        <source>启动振镜校正</source>
        <translation>Galvo calibration started</translation>
    </message>
    <message>
        <source>启动线程成功</source>
        <translation>Thread started</translation>
    </message>
    <message>
        <source>启动飞行加工</source>
        <translation>Flying processing started</translation>
    </message>
    <message>
        <source>四个工位抓靶完成!</source>
        <translation>Mark capture of the four stations done!</translation>
    </message>
    <message>
        <source>四边交点计算失败</source>
        <translation>Computing the corners from the four sides failed</translation>
    </message>
    <message>
        <source>回型填充加工</source>
        <translation>Ring hatch processing</translation>
    </message>
    <message>
        <source>回型填充加工 模式一</source>
        <translation>Ring hatch processing, mode one</translation>
    </message>
    <message>
        <source>图标主题 breeze 不可用</source>
        <translation>The icon theme breeze is not available</translation>
    </message>
    <message>
        <source>图片没有可加工的像素</source>
        <translation>The picture has no pixel to process</translation>
    </message>
    <message>
        <source>填充加工</source>
        <translation>Hatch processing</translation>
    </message>
    <message>
        <source>外部视觉标定结束</source>
        <translation>External vision calibration finished</translation>
    </message>
    <message>
        <source>外部视觉连接异常,重新连接...</source>
        <translation>External vision connection error, reconnecting...</translation>
    </message>
    <message>
        <source>外部视觉通讯失败</source>
        <translation>External vision communication failed</translation>
    </message>
    <message>
        <source>字体加载失败</source>
        <translation>Loading the font failed</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>定位点共线，无法计算变换</source>
        <translation>The locating points are collinear: no transform can be found</translation>
    </message>
    <message>
        <source>已到下料位</source>
        <translation>At the unloading position</translation>
    </message>
    <message>
        <source>已到清洁位位</source>
        <translation>At the cleaning position</translation>
    </message>
    <message>
        <source>已到清洁起点位</source>
        <translation>At the cleaning start position</translation>
    </message>
    <message>
        <source>已到达下料位</source>
        <translation>Unloading position reached</translation>
    </message>
    <message>
        <source>平台XY移动失败</source>
        <translation>Platform XY move failed</translation>
    </message>
    <message>
        <source>平台二终止抓靶</source>
        <translation>Platform two: mark capture ended</translation>
    </message>
    <message>
        <source>开启下料流程</source>
        <translation>Unloading sequence started</translation>
    </message>
    <message>
        <source>开始启动加工Z轴</source>
        <translation>Starting the processing Z axes</translation>
    </message>
    <message>
        <source>开始平台二抓靶</source>
        <translation>Platform two: mark capture started</translation>
    </message>
    <message>
        <source>开始执行mark自动测试</source>
        <translation>Automatic mark test started</translation>
    </message>
    <message>
        <source>开始抽废料流程</source>
        <translation>Waste extraction sequence started</translation>
    </message>
    <message>
        <source>开始试刻...</source>
        <translation>Test marking started...</translation>
    </message>
    <message>
        <source>异常停止,重新启用PLC</source>
        <translation>Stopped on an error, the PLC is used again</translation>
    </message>
    <message>
        <source>当前模式: 大圆模式</source>
        <translation>Current mode: large circles</translation>
    </message>
    <message>
        <source>当前模式: 小圆模式</source>
        <translation>Current mode: small circles</translation>
    </message>
    <message>
        <source>当前环类填充模式</source>
        <translation>Current mode: ring hatch</translation>
    </message>
    <message>
        <source>急停中</source>
        <translation>Emergency stop</translation>
    </message>
    <message>
        <source>打开code.csv失败</source>
        <translation>Opening code.csv failed</translation>
    </message>
    <message>
        <source>打开振镜缓冲区</source>
        <translation>Opening the galvo buffer</translation>
    </message>
    <message>
        <source>打开缓冲区1</source>
        <translation>Opening buffer 1</translation>
    </message>
    <message>
        <source>执行写入参数:</source>
        <translation>Writing the parameters:</translation>
    </message>
    <message>
        <source>执行四个缓冲区</source>
        <translation>Running the four buffers</translation>
    </message>
    <message>
        <source>执行振镜回中心点</source>
        <translation>Galvo back to the centre</translation>
    </message>
    <message>
        <source>执行校正结束</source>
        <translation>Calibration finished</translation>
    </message>
    <message>
        <source>抓靶</source>
        <translation>Mark capture</translation>
    </message>
    <message>
        <source>抓靶成功</source>
        <translation>Mark capture succeeded</translation>
    </message>
    <message>
        <source>抽废料动作结束</source>
        <translation>Waste extraction finished</translation>
    </message>
    <message>
        <source>振镜坐标系方向测试</source>
        <translation>Galvo axis direction test</translation>
    </message>
    <message>
        <source>振镜方向测试结束</source>
        <translation>Galvo direction test finished</translation>
    </message>
    <message>
        <source>振镜校正移动失败,板卡未连接</source>
        <translation>Galvo calibration move failed: the card is not connected</translation>
    </message>
    <message>
        <source>振镜画圆2222</source>
        <translation>Galvo circle 2222</translation>
    </message>
    <message>
        <source>接收平台二抓靶动作</source>
        <translation>Platform two mark capture received</translation>
    </message>
    <message>
        <source>接收数据超时</source>
        <translation>Receiving data timed out</translation>
    </message>
    <message>
        <source>数据应用完成</source>
        <translation>Data applied</translation>
    </message>
    <message>
        <source>数据规划失败,请检查参数</source>
        <translation>Planning the data failed, check the parameters</translation>
    </message>
    <message>
        <source>方向测试失败,板卡未连接。</source>
        <translation>Direction test failed: the card is not connected.</translation>
    </message>
    <message>
        <source>方向测试失败,退出等待。</source>
        <translation>Direction test failed: waiting given up.</translation>
    </message>
    <message>
        <source>无mark点,无法计算</source>
        <translation>No mark point: nothing can be computed</translation>
    </message>
    <message>
        <source>无效数据</source>
        <translation>Invalid data</translation>
    </message>
    <message>
        <source>普通图形</source>
        <translation>Plain shape</translation>
    </message>
    <message>
        <source>普通填充逻辑</source>
        <translation>Plain hatch</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>更新UI或处理状态</source>
        <translation>Updating the interface or the state</translation>
    </message>
    <message>
        <source>有飞行线程未停止，无法加工</source>
        <translation>A flying thread has not stopped: no processing</translation>
    </message>
    <message>
        <source>服务器有反应</source>
        <translation>The server answers</translation>
    </message>
    <message>
        <source>未框选图形</source>
        <translation>No shape selected</translation>
    </message>
    <message>
        <source>未设置初始密码，用户表未创建</source>
        <translation>No initial passwords: the user table was not created</translation>
    </message>
    <message>
        <source>未读取成功</source>
        <translation>Not read</translation>
    </message>
    <message>
        <source>条码数量超过4,异常结束</source>
        <translation>More than 4 barcodes: ended on an error</translation>
    </message>
    <message>
        <source>板卡一 缓冲区1空</source>
        <translation>Card one: buffer 1 empty</translation>
    </message>
    <message>
        <source>检测到位，结束</source>
        <translation>In position: done</translation>
    </message>
    <message>
        <source>模式一 大幅面</source>
        <translation>Mode one, large format</translation>
    </message>
    <message>
        <source>模式二 大幅面</source>
        <translation>Mode two, large format</translation>
    </message>
    <message>
        <source>模式二 振镜加工</source>
        <translation>Mode two, galvo processing</translation>
    </message>
    <message>
        <source>模拟</source>
        <translation>Dry run</translation>
    </message>
    <message>
        <source>模拟4头切割完成</source>
        <translation>Dry run of the 4 heads done</translation>
    </message>
    <message>
        <source>模拟飞行....加工</source>
        <translation>Dry run of the flying processing....</translation>
    </message>
    <message>
        <source>正在执行振镜校正</source>
        <translation>Galvo calibration under way</translation>
    </message>
    <message>
        <source>正在进行数据规划...</source>
        <translation>Planning the data...</translation>
    </message>
    <message>
        <source>正常三层沉孔</source>
        <translation>Normal three-level counterbore</translation>
    </message>
    <message>
        <source>没数据退出</source>
        <translation>No data: leaving</translation>
    </message>
    <message>
        <source>没有图形，无法模拟</source>
        <translation>No shape: nothing to dry run</translation>
    </message>
    <message>
        <source>没有找到相机！</source>
        <translation>No camera found!</translation>
    </message>
    <message>
        <source>没有抓取mark点的流程</source>
        <translation>No mark capture sequence</translation>
    </message>
    <message>
        <source>没有校正参数, 不加工</source>
        <translation>No calibration parameters: no processing</translation>
    </message>
    <message>
        <source>没有相机，无法抓靶</source>
        <translation>No camera: no mark capture</translation>
    </message>
    <message>
        <source>没有选择数据</source>
        <translation>No data selected</translation>
    </message>
    <message>
        <source>没有飞行驱动，不能规划</source>
        <translation>No flying driver: no planning</translation>
    </message>
    <message>
        <source>测试...</source>
        <translation>Testing...</translation>
    </message>
    <message>
        <source>测试数据***************</source>
        <translation>Test data***************</translation>
    </message>
    <message>
        <source>测试移到到位时停止加工线程</source>
        <translation>Test: processing thread stopped on reaching the position</translation>
    </message>
    <message>
        <source>测试线数至少为2</source>
        <translation>At least 2 test lines</translation>
    </message>
    <message>
        <source>测量尺寸为0，比例未修改</source>
        <translation>The measured size is 0: the scale is unchanged</translation>
    </message>
    <message>
        <source>清洁流程结束</source>
        <translation>Cleaning sequence finished</translation>
    </message>
    <message>
        <source>清除驱动器报警</source>
        <translation>Clearing the drive alarm</translation>
    </message>
    <message>
        <source>激光头位置未知，无法停靠</source>
        <translation>Laser head position unknown: cannot dock</translation>
    </message>
    <message>
        <source>激光测试超过最长出光时间, 关闭激光</source>
        <translation>Laser test beyond the longest emission time: laser off</translation>
    </message>
    <message>
        <source>激光类型 光纤</source>
        <translation>Laser kind: fibre</translation>
    </message>
    <message>
        <source>激活虚拟轴</source>
        <translation>Virtual axis activated</translation>
    </message>
    <message>
        <source>独立填充逻辑</source>
        <translation>Independent hatch</translation>
    </message>
    <message>
        <source>用户取消选择振镜文件夹</source>
        <translation>The user did not choose a galvo folder</translation>
    </message>
    <message>
        <source>用户表创建失败</source>
        <translation>Creating the user table failed</translation>
    </message>
    <message>
        <source>相机移动到图形中心</source>
        <translation>Camera moving to the shape&apos;s centre</translation>
    </message>
    <message>
        <source>相机移动到该图形中心</source>
        <translation>Camera moving to this shape&apos;s centre</translation>
    </message>
    <message>
        <source>矩形...</source>
        <translation>Rectangle...</translation>
    </message>
    <message>
        <source>确定平台和Z轴到达预定位置</source>
        <translation>Platform and Z axes at their set positions</translation>
    </message>
    <message>
        <source>移到平台二砸C角1</source>
        <translation>Moving to platform two corner C1</translation>
    </message>
    <message>
        <source>移动到最后一个Mark点</source>
        <translation>Moving to the last mark point</translation>
    </message>
    <message>
        <source>移动到第一个Mark点</source>
        <translation>Moving to the first mark point</translation>
    </message>
    <message>
        <source>空切中...</source>
        <translation>Dry cutting...</translation>
    </message>
    <message>
        <source>第一张卡未连接，不能移动XYZ</source>
        <translation>Card 1 is not connected: XYZ cannot move</translation>
    </message>
    <message>
        <source>等待XY轴到位超时</source>
        <translation>Waiting for the XY axes timed out</translation>
    </message>
    <message>
        <source>等待Z运动到位</source>
        <translation>Waiting for the Z move</translation>
    </message>
    <message>
        <source>等待线程释放视觉识别失败</source>
        <translation>Waiting for the thread: vision recognition failed</translation>
    </message>
    <message>
        <source>等待超时: Z</source>
        <translation>Wait timed out: Z</translation>
    </message>
    <message>
        <source>等待超时: Z轴移动</source>
        <translation>Wait timed out: Z axis move</translation>
    </message>
    <message>
        <source>等待超时: 试刻缓冲区</source>
        <translation>Wait timed out: test mark buffer</translation>
    </message>
    <message>
        <source>红光</source>
        <translation>Red light</translation>
    </message>
    <message>
        <source>绘制飞行填充</source>
        <translation>Drawing the flying hatch</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>缓冲区已执行完</source>
        <translation>Buffer finished</translation>
    </message>
    <message>
        <source>缓冲区未执行完</source>
        <translation>Buffer not finished</translation>
    </message>
    <message>
        <source>自动mark点偏位识别结束</source>
        <translation>Automatic mark offset recognition finished</translation>
    </message>
    <message>
        <source>自动寻焦测试</source>
        <translation>Auto focus test</translation>
    </message>
    <message>
        <source>自动寻焦结束</source>
        <translation>Auto focus finished</translation>
    </message>
    <message>
        <source>补偿失败</source>
        <translation>Compensation failed</translation>
    </message>
    <message>
        <source>规划失败，不填充</source>
        <translation>Planning failed: no hatch</translation>
    </message>
    <message>
        <source>规划或飞行进行中，不能获取数据</source>
        <translation>Planning or flying under way: no data can be taken</translation>
    </message>
    <message>
        <source>规划或飞行进行中，不能规划</source>
        <translation>Planning or flying under way: no planning</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>Parsing failed</translation>
    </message>
    <message>
        <source>解析数据格式错误</source>
        <translation>Wrong data format</translation>
    </message>
    <message>
        <source>设置功率或频率失败 </source>
        <translation>Setting the power or frequency failed </translation>
    </message>
    <message>
        <source>设置当前为默认参数</source>
        <translation>Current parameters set as the defaults</translation>
    </message>
    <message>
        <source>设置脉宽</source>
        <translation>Setting the pulse width</translation>
    </message>
    <message>
        <source>识别失败</source>
        <translation>Recognition failed</translation>
    </message>
    <message>
        <source>识别结束</source>
        <translation>Recognition finished</translation>
    </message>
    <message>
        <source>试刻超时</source>
        <translation>Test marking timed out</translation>
    </message>
    <message>
        <source>该mark点识别失败</source>
        <translation>Recognising this mark point failed</translation>
    </message>
    <message>
        <source>请求读码</source>
        <translation>Code read requested</translation>
    </message>
    <message>
        <source>读码NG</source>
        <translation>Code read NG</translation>
    </message>
    <message>
        <source>读码内容保存失败!</source>
        <translation>Saving the code read failed!</translation>
    </message>
    <message>
        <source>读码器连接异常,重新连接...</source>
        <translation>Code reader connection error, reconnecting...</translation>
    </message>
    <message>
        <source>读码失败!</source>
        <translation>Code read failed!</translation>
    </message>
    <message>
        <source>跑道</source>
        <translation>Runway</translation>
    </message>
    <message>
        <source>路径画圆模式加工中....</source>
        <translation>Processing in path circle mode....</translation>
    </message>
    <message>
        <source>跳过校验 ok</source>
        <translation>Check skipped, ok</translation>
    </message>
    <message>
        <source>还未加工，正在执行...</source>
        <translation>Not processed yet, running...</translation>
    </message>
    <message>
        <source>退出 stop  break</source>
        <translation>Leaving: stop  break</translation>
    </message>
    <message>
        <source>重新摆片，等待重新抓靶</source>
        <translation>Sheet placed again: waiting for a new mark capture</translation>
    </message>
    <message>
        <source>重置校正文件完成</source>
        <translation>Calibration file reset</translation>
    </message>
    <message>
        <source>钻孔中止</source>
        <translation>Drilling aborted</translation>
    </message>
    <message>
        <source>钻孔失败,停止加工</source>
        <translation>Drilling failed: processing stops</translation>
    </message>
    <message>
        <source>错误条码编码</source>
        <translation>Wrong barcode encoding</translation>
    </message>
    <message>
        <source>阵列参数有误</source>
        <translation>Wrong array parameters</translation>
    </message>
    <message>
        <source>飞行停止!!!!</source>
        <translation>Flying stopped!!!!</translation>
    </message>
    <message>
        <source>飞行切割启动失败</source>
        <translation>Starting the flying cut failed</translation>
    </message>
    <message>
        <source>飞行启动-- ---- ----- -------- --</source>
        <translation>Flying started-- ---- ----- -------- --</translation>
    </message>
    <message>
        <source>飞行线程未结束,等待其结束后再释放</source>
        <translation>The flying thread has not ended: released once it ends</translation>
    </message>
    <message>
        <source>飞行线程未能停止,驱动保留至程序结束</source>
        <translation>The flying thread could not be stopped: the driver is kept to the end of the program</translation>
    </message>
    <message>
        <source>%1 保存失败: %2</source>
        <translation>Saving %1 failed: %2</translation>
    </message>
    <message>
        <source>%1 无法打开: %2</source>
        <translation>%1 cannot be opened: %2</translation>
    </message>
    <message>
        <source>XY移动: 板卡%1未执行轴%2的移动</source>
        <translation>XY move: card %1 did not execute the move of axis %2</translation>
    </message>
    <message>
        <source>mcc命令 &lt;=: %1</source>
        <translation>mcc command &lt;=: %1</translation>
    </message>
    <message>
        <source>mcc响应 =&gt;: %1</source>
        <translation>mcc reply =&gt;: %1</translation>
    </message>
    <message>
        <source>mcc错误输出 =&gt;: %1</source>
        <translation>mcc error output =&gt;: %1</translation>
    </message>
    <message>
        <source>卡%1轴%2的坐标系细分为0, 位置不更新</source>
        <translation>Card %1 axis %2: subdivision 0, the position is not updated</translation>
    </message>
    <message>
        <source>提示框无法显示: %1</source>
        <translation>The message box cannot be shown: %1</translation>
    </message>
    <message>
        <source>日志文件无法写入: %1</source>
        <translation>The log file cannot be written: %1</translation>
    </message>
    <message>
        <source>板卡%1拒绝命令: %2</source>
        <translation>Card %1 refused the command: %2</translation>
    </message>
    <message>
        <source>板卡%1读取当前位置失败, 未保存</source>
        <translation>Card %1: reading the position failed, not saved</translation>
    </message>
    <message>
        <source>板卡%1轴%2的脉冲当量无效</source>
        <translation>Card %1 axis %2: invalid pulse equivalent</translation>
    </message>
    <message>
        <source>板卡%1输出口读取失败: %2</source>
        <translation>Card %1: reading the outputs failed: %2</translation>
    </message>
    <message>
        <source>激光器型号无效: %1</source>
        <translation>Invalid laser model: %1</translation>
    </message>
    <message>
        <source>轴%1的目标超出范围: %2</source>
        <translation>Axis %1 target out of range: %2</translation>
    </message>
    <message>
        <source>轴%1目标超出行程: %2</source>
        <translation>Axis %1 target beyond its travel: %2</translation>
    </message>
    <message>
        <source> 收到返回结果:%1</source>
        <translation> Reply received:%1</translation>
    </message>
    <message>
        <source>########变换后的图形中心: %1</source>
        <translation>########Shape centre after the transform: %1</translation>
    </message>
    <message>
        <source>PLC地址无效: %1</source>
        <translation>Invalid PLC address: %1</translation>
    </message>
    <message>
        <source>Z轴补偿点数超出范围:%1</source>
        <translation>Z compensation point count out of range:%1</translation>
    </message>
    <message>
        <source>[ERROR]CNC 回复无法识别: %1</source>
        <translation>[ERROR]CNC reply not understood: %1</translation>
    </message>
    <message>
        <source>calcTransform有误！%1</source>
        <translation>calcTransform failed!%1</translation>
    </message>
    <message>
        <source>ccdPnts 大小: %1</source>
        <translation>ccdPnts size: %1</translation>
    </message>
    <message>
        <source>data测试:%1</source>
        <translation>data test:%1</translation>
    </message>
    <message>
        <source>end 当前自动校正列表行高是0：%1</source>
        <translation>end: current auto calibration list row height 0:%1</translation>
    </message>
    <message>
        <source>end 当前自动校正列表行高是1：%1</source>
        <translation>end: current auto calibration list row height 1:%1</translation>
    </message>
    <message>
        <source>getTransParamsOfFourLine有误！%1</source>
        <translation>getTransParamsOfFourLine failed!%1</translation>
    </message>
    <message>
        <source>laserPnts 大小: %1</source>
        <translation>laserPnts size: %1</translation>
    </message>
    <message>
        <source>mark点数量不支持: %1</source>
        <translation>Mark point count not supported: %1</translation>
    </message>
    <message>
        <source>mark点相对偏移: %1</source>
        <translation>Mark point relative offset: %1</translation>
    </message>
    <message>
        <source>pntTransformToLine有误%1</source>
        <translation>pntTransformToLine failed%1</translation>
    </message>
    <message>
        <source>setDstPolygonInfo 中振镜号无效: %1</source>
        <translation>setDstPolygonInfo: invalid galvo number: %1</translation>
    </message>
    <message>
        <source>trace 上传结果ret: %1</source>
        <translation>trace upload result ret: %1</translation>
    </message>
    <message>
        <source>主动停止退出: %1</source>
        <translation>Stopped on request: %1</translation>
    </message>
    <message>
        <source>九点校正行: %1</source>
        <translation>Nine-point calibration row: %1</translation>
    </message>
    <message>
        <source>修改网格行高，当前排列方式0: %1</source>
        <translation>Grid row height changed, current order 0: %1</translation>
    </message>
    <message>
        <source>修改网格行高，当前行高current:%1</source>
        <translation>Grid row height changed, current height current:%1</translation>
    </message>
    <message>
        <source>修改网格行高，当前行高import:%1</source>
        <translation>Grid row height changed, current height import:%1</translation>
    </message>
    <message>
        <source>共有图形： %1</source>
        <translation>Shapes in all: %1</translation>
    </message>
    <message>
        <source>删除微小图形 %1</source>
        <translation>Tiny shapes deleted %1</translation>
    </message>
    <message>
        <source>删除重复图形 %1</source>
        <translation>Duplicate shapes deleted %1</translation>
    </message>
    <message>
        <source>到清晰位置的Z轴速度： %1</source>
        <translation>Z speed to the focus position: %1</translation>
    </message>
    <message>
        <source>加工次数: %1</source>
        <translation>Process count: %1</translation>
    </message>
    <message>
        <source>加载到的CCD坐标： %1</source>
        <translation>CCD coordinates loaded: %1</translation>
    </message>
    <message>
        <source>加载到的理论坐标： %1</source>
        <translation>Nominal coordinates loaded: %1</translation>
    </message>
    <message>
        <source>参数保存失败: %1</source>
        <translation>Saving the parameters failed: %1</translation>
    </message>
    <message>
        <source>参数库中没有参数: %1</source>
        <translation>No such parameter in the library: %1</translation>
    </message>
    <message>
        <source>参数库保存失败: %1</source>
        <translation>Saving the parameter library failed: %1</translation>
    </message>
    <message>
        <source>参数库文件已损坏或无法读取: %1</source>
        <translation>The parameter library file is damaged or unreadable: %1</translation>
    </message>
    <message>
        <source>参数库文件已损坏或无法读取，未删除参数: %1</source>
        <translation>The parameter library file is damaged or unreadable, the parameter was not deleted: %1</translation>
    </message>
    <message>
        <source>参数库文件无法读取，未保存: %1</source>
        <translation>The parameter library file cannot be read, not saved: %1</translation>
    </message>
    <message>
        <source>发送在数据内容: %1</source>
        <translation>Data sent: %1</translation>
    </message>
    <message>
        <source>启用PLC: %1</source>
        <translation>Use PLC: %1</translation>
    </message>
    <message>
        <source>固定旋转: %1</source>
        <translation>Fixed rotation: %1</translation>
    </message>
    <message>
        <source>图层飞行加工失败: %1</source>
        <translation>Flying processing of the layer failed: %1</translation>
    </message>
    <message>
        <source>图形大小: %1</source>
        <translation>Shape size: %1</translation>
    </message>
    <message>
        <source>外部视觉连接失败!错误:%1</source>
        <translation>External vision connection failed! Error:%1</translation>
    </message>
    <message>
        <source>孔定位偏移： %1</source>
        <translation>Hole position offset: %1</translation>
    </message>
    <message>
        <source>字体加载成功-%1</source>
        <translation>Font loaded-%1</translation>
    </message>
    <message>
        <source>实际坐标信息： %1</source>
        <translation>Actual coordinates: %1</translation>
    </message>
    <message>
        <source>实际应用测试数据***************: %1</source>
        <translation>Applied test data***************: %1</translation>
    </message>
    <message>
        <source>导入测试数据长度: %1</source>
        <translation>Imported test data length: %1</translation>
    </message>
    <message>
        <source>工位号无效: %1</source>
        <translation>Invalid station number: %1</translation>
    </message>
    <message>
        <source>已发送命令:%1</source>
        <translation>Command sent:%1</translation>
    </message>
    <message>
        <source>平台1是否加工信息11: %1</source>
        <translation>Platform 1 processing flag 11: %1</translation>
    </message>
    <message>
        <source>平台1未能移动到%1</source>
        <translation>Platform 1 could not move to %1</translation>
    </message>
    <message>
        <source>平台1的X/Y轴板卡未连接，不能移动到%1</source>
        <translation>Platform 1&apos;s X/Y card is not connected, cannot move to %1</translation>
    </message>
    <message>
        <source>平台2是否加工信息11: %1</source>
        <translation>Platform 2 processing flag 11: %1</translation>
    </message>
    <message>
        <source>平台二未到mark点位置, 停止抓靶: %1</source>
        <translation>Platform two is not at the mark point, mark capture stops: %1</translation>
    </message>
    <message>
        <source>平台是否加工信息00: %1</source>
        <translation>Platform processing flag 00: %1</translation>
    </message>
    <message>
        <source>当前位置坐标: %1</source>
        <translation>Current position: %1</translation>
    </message>
    <message>
        <source>当前坐标： %1</source>
        <translation>Current coordinates: %1</translation>
    </message>
    <message>
        <source>当前平台: %1</source>
        <translation>Current platform: %1</translation>
    </message>
    <message>
        <source>当前振镜头:%1</source>
        <translation>Current galvo head:%1</translation>
    </message>
    <message>
        <source>当前振镜轴: %1</source>
        <translation>Current galvo axis: %1</translation>
    </message>
    <message>
        <source>当前自动校正列表行高是：%1</source>
        <translation>Current auto calibration list row height:%1</translation>
    </message>
    <message>
        <source>当前返回2: %1</source>
        <translation>Current reply 2: %1</translation>
    </message>
    <message>
        <source>当前飞行加工起始点: %1</source>
        <translation>Current flying start point: %1</translation>
    </message>
    <message>
        <source>形状: %1</source>
        <translation>Shape: %1</translation>
    </message>
    <message>
        <source>打开失败:%1</source>
        <translation>Opening failed:%1</translation>
    </message>
    <message>
        <source>打开缓冲区2 %1</source>
        <translation>Opening buffer 2 %1</translation>
    </message>
    <message>
        <source>抓靶平台无效: %1</source>
        <translation>Invalid mark capture platform: %1</translation>
    </message>
    <message>
        <source>抓靶流程平台索引:%1</source>
        <translation>Mark capture platform index:%1</translation>
    </message>
    <message>
        <source>抓靶错误处理:%1</source>
        <translation>Mark capture error handling:%1</translation>
    </message>
    <message>
        <source>折断交叉图形 %1</source>
        <translation>Crossing shapes broken %1</translation>
    </message>
    <message>
        <source>振镜4加工次数： %1</source>
        <translation>Galvo 4 process count: %1</translation>
    </message>
    <message>
        <source>振镜号超出范围:%1</source>
        <translation>Galvo number out of range:%1</translation>
    </message>
    <message>
        <source>文本目录:%1</source>
        <translation>Text folder:%1</translation>
    </message>
    <message>
        <source>是否2加工信息00: %1</source>
        <translation>Processing flag 2 00: %1</translation>
    </message>
    <message>
        <source>是否多层同步规划: %1</source>
        <translation>Layers planned together: %1</translation>
    </message>
    <message>
        <source>智能模式填充次数: %1</source>
        <translation>Smart mode hatch count: %1</translation>
    </message>
    <message>
        <source>暂停失败, 板卡无应答: %1</source>
        <translation>Pause failed, the card does not answer: %1</translation>
    </message>
    <message>
        <source>最终模式为: %1</source>
        <translation>Final mode: %1</translation>
    </message>
    <message>
        <source>未查到该模板名字:%1</source>
        <translation>Template name not found:%1</translation>
    </message>
    <message>
        <source>板卡当前状态 plc: %1</source>
        <translation>Card state plc: %1</translation>
    </message>
    <message>
        <source>板卡当前状态: %1</source>
        <translation>Card state: %1</translation>
    </message>
    <message>
        <source>查询到的value:%1</source>
        <translation>Value read:%1</translation>
    </message>
    <message>
        <source>标刻范围无效:%1</source>
        <translation>Invalid marking range:%1</translation>
    </message>
    <message>
        <source>校正文件名无效:%1</source>
        <translation>Invalid calibration file name:%1</translation>
    </message>
    <message>
        <source>校正文件行列数超出范围:%1</source>
        <translation>Calibration file row or column count out of range:%1</translation>
    </message>
    <message>
        <source>模型文件加载失败，无法识别: %1</source>
        <translation>Loading the model file failed, no recognition: %1</translation>
    </message>
    <message>
        <source>模型文件名无效，无法识别: %1</source>
        <translation>Invalid model file name, no recognition: %1</translation>
    </message>
    <message>
        <source>模型文件名无效，未删除: %1</source>
        <translation>Invalid model file name, not deleted: %1</translation>
    </message>
    <message>
        <source>水平个数: %1</source>
        <translation>Horizontal count: %1</translation>
    </message>
    <message>
        <source>没有振镜号对应的校正文件:%1</source>
        <translation>No calibration file for the galvo number:%1</translation>
    </message>
    <message>
        <source>没有飞行驱动，不加工: %1</source>
        <translation>No flying driver, no processing: %1</translation>
    </message>
    <message>
        <source>测试数据 workNo: %1</source>
        <translation>Test data workNo: %1</translation>
    </message>
    <message>
        <source>测试数据: %1</source>
        <translation>Test data: %1</translation>
    </message>
    <message>
        <source>测试频率无效, 不加工:  %1</source>
        <translation>Invalid test frequency, no processing:  %1</translation>
    </message>
    <message>
        <source>清洁流程结束，清洁次数: %1</source>
        <translation>Cleaning sequence finished, cleanings: %1</translation>
    </message>
    <message>
        <source>激光器当前状态 plc: %1</source>
        <translation>Laser state plc: %1</translation>
    </message>
    <message>
        <source>激光器当前状态: %1</source>
        <translation>Laser state: %1</translation>
    </message>
    <message>
        <source>理论位置: %1</source>
        <translation>Nominal position: %1</translation>
    </message>
    <message>
        <source>理论坐标信息： %1</source>
        <translation>Nominal coordinates: %1</translation>
    </message>
    <message>
        <source>理论移到位置: %1</source>
        <translation>Nominal move position: %1</translation>
    </message>
    <message>
        <source>相机偏移: %1</source>
        <translation>Camera offset: %1</translation>
    </message>
    <message>
        <source>移到指令,CCD偏移量: %1</source>
        <translation>Move command, CCD offset: %1</translation>
    </message>
    <message>
        <source>移到指令,图纸坐标: %1</source>
        <translation>Move command, drawing coordinates: %1</translation>
    </message>
    <message>
        <source>移到最下,当前序号: %1</source>
        <translation>Moved to the bottom, current number: %1</translation>
    </message>
    <message>
        <source>空运行，不飞行图层: %1</source>
        <translation>Dry run, the layer is not flown: %1</translation>
    </message>
    <message>
        <source>线程未能按时结束： %1</source>
        <translation>A thread did not end in time: %1</translation>
    </message>
    <message>
        <source>继续失败, 板卡无应答: %1</source>
        <translation>Resume failed, the card does not answer: %1</translation>
    </message>
    <message>
        <source>识别前 孔定位偏差: %1</source>
        <translation>Hole position deviation before recognition: %1</translation>
    </message>
    <message>
        <source>识别后 孔定位偏差: %1</source>
        <translation>Hole position deviation after recognition: %1</translation>
    </message>
    <message>
        <source>识别异常:%1</source>
        <translation>Recognition error:%1</translation>
    </message>
    <message>
        <source>该图层未规划 %1</source>
        <translation>The layer is not planned %1</translation>
    </message>
    <message>
        <source>读码器数据:%1</source>
        <translation>Code reader data:%1</translation>
    </message>
    <message>
        <source>读码结果:%1</source>
        <translation>Code read result:%1</translation>
    </message>
    <message>
        <source>转换在结果:%1</source>
        <translation>Conversion result:%1</translation>
    </message>
    <message>
        <source>运动缓冲区计数无效, 不跟随Z: %1</source>
        <translation>Invalid motion buffer count, Z does not follow: %1</translation>
    </message>
    <message>
        <source>返回RE： %1</source>
        <translation>Reply RE: %1</translation>
    </message>
    <message>
        <source>返回的结果:%1</source>
        <translation>Result returned:%1</translation>
    </message>
    <message>
        <source>返回结果： %1</source>
        <translation>Result: %1</translation>
    </message>
    <message>
        <source>连接丢失:%1</source>
        <translation>Connection lost:%1</translation>
    </message>
    <message>
        <source>选中图形： %1</source>
        <translation>Selected shapes: %1</translation>
    </message>
    <message>
        <source>遇到无法规划对象，退出规划: %1</source>
        <translation>An object cannot be planned, planning ends: %1</translation>
    </message>
    <message>
        <source>配置文件未找到该型号:%1</source>
        <translation>The model is not in the configuration file:%1</translation>
    </message>
    <message>
        <source>错误请求 %1</source>
        <translation>Wrong request %1</translation>
    </message>
    <message>
        <source>错误请求%1</source>
        <translation>Wrong request%1</translation>
    </message>
    <message>
        <source>零点坐标： %1</source>
        <translation>Zero point: %1</translation>
    </message>
    <message>
        <source>飞行加工进行中，不加工: %1</source>
        <translation>Flying processing under way, no processing: %1</translation>
    </message>
    <message>
        <source>飞行模式个数: %1</source>
        <translation>Flying mode count: %1</translation>
    </message>
    <message>
        <source>飞行段为空, 图层 %1</source>
        <translation>No flying segment, layer %1</translation>
    </message>
    <message>
        <source>飞行段时间无效, Z速度不变:  %1</source>
        <translation>Invalid flying segment time, Z speed unchanged:  %1</translation>
    </message>
    <message>
        <source>飞行线程启动: %1</source>
        <translation>Flying thread started: %1</translation>
    </message>
    <message>
        <source>飞行线程启动前 状态: %1</source>
        <translation>Flying thread state before the start: %1</translation>
    </message>
    <message>
        <source>飞行线程启动状态: %1</source>
        <translation>Flying thread start state: %1</translation>
    </message>
    <message>
        <source>飞行线程未能按时结束: %1</source>
        <translation>The flying thread did not end in time: %1</translation>
    </message>
    <message>
        <source>驱动器当前状态 plc: %1</source>
        <translation>Drive state plc: %1</translation>
    </message>
    <message>
        <source>驱动器当前状态: %1</source>
        <translation>Drive state: %1</translation>
    </message>
    <message>
        <source>头 %1 加工中止...</source>
        <translation>Head %1 processing aborted...</translation>
    </message>
    <message>
        <source>板卡%1连接丢失, 加工失败</source>
        <translation>Card %1 link lost, the job failed</translation>
    </message>
    <message>
        <source>参数编辑密码未能保存: %1</source>
        <translation>The access code of the parameter editor could not be saved: %1</translation>
    </message>
    <message>
        <source>XY移动: 板卡%1连接丢失</source>
        <translation>XY move: the link of card %1 is lost</translation>
    </message>
    <message>
        <source>振镜范围无效:%1</source>
        <translation>Galvo field refused: %1</translation>
    </message>
    <message>
        <source>板卡%1无应答, 关机不再等待</source>
        <translation>Card %1 does not answer; the shutdown waits no longer</translation>
    </message>
    <message>
        <source>退出: 停止加工</source>
        <translation>Exit: stopping the job</translation>
    </message>
    <message>
        <source>退出: 加工未在限时内结束</source>
        <translation>Exit: the job did not end in time</translation>
    </message>
    <message>
        <source>振镜回零: 板卡连接丢失, 振镜头 %1</source>
        <translation>Galvo homing: card link lost, galvo head %1</translation>
    </message>
    <message>
        <source>振镜回零超时, 振镜头 %1</source>
        <translation>Galvo homing timed out, galvo head %1</translation>
    </message>
    <message>
        <source>平台移动未到位 %1 %2</source>
        <translation>Platform move not in position %1 %2</translation>
    </message>
    <message>
        <source>加工已停止 %1 %2</source>
        <translation>Processing stopped %1 %2</translation>
    </message>
    <message>
        <source>沉孔参数无效 %1 %2 %3</source>
        <translation>Invalid countersink parameters %1 %2 %3</translation>
    </message>
    <message>
        <source>开始长度: %1</source>
        <translation>Start length: %1</translation>
    </message>
    <message>
        <source>填充满 缩小后长度: %1</source>
        <translation>Full fill, length after shrinking: %1</translation>
    </message>
    <message>
        <source>打碎次数: %1 扫描成粉的起始高度: %2</source>
        <translation>Break-up passes: %1 start height of the powder scan: %2</translation>
    </message>
    <message>
        <source>开始移动Z %1 轴到结束位置...</source>
        <translation>Moving Z %1 axis to the end position...</translation>
    </message>
    <message>
        <source>填充开始出光: %1 指令条数</source>
        <translation>Fill laser on: %1 commands</translation>
    </message>
    <message>
        <source>飞行线程启动状态: %1 %2</source>
        <translation>Flying thread start state: %1 %2</translation>
    </message>
    <message>
        <source>%1 图层飞行加工结束,花费时间 %2</source>
        <translation>Layer %1 flying processing finished, time taken %2</translation>
    </message>
    <message>
        <source>%1 图层飞行加工失败</source>
        <translation>Layer %1 flying processing failed</translation>
    </message>
    <message>
        <source>0正常开始出光: %1 指令条数, %2</source>
        <translation>0 Laser on: %1 commands, %2</translation>
    </message>
    <message>
        <source>等待Z %1 轴到达起始位置...</source>
        <translation>Waiting for Z %1 axis at the start position...</translation>
    </message>
    <message>
        <source>1正常开始出光: %1 指令条数</source>
        <translation>1 Laser on: %1 commands</translation>
    </message>
    <message>
        <source>跳转起始点: (%1,%2)</source>
        <translation>Jump to start point: (%1,%2)</translation>
    </message>
    <message>
        <source>等待Z %1 到加工起始点: %2 ... %3</source>
        <translation>Waiting for Z %1 at the processing start point: %2 ... %3</translation>
    </message>
    <message>
        <source>2正常开始出光: %1 指令条数, %2</source>
        <translation>2 Laser on: %1 commands, %2</translation>
    </message>
    <message>
        <source>3正常开始出光: %1 指令条数</source>
        <translation>3 Laser on: %1 commands</translation>
    </message>
    <message>
        <source>需加工次数 %1 抬升次数 %2 第 %3 次抬升</source>
        <translation>Passes needed %1 lifts %2 lift %3</translation>
    </message>
    <message>
        <source>Z轴速度无效,Z轴不移动: %1</source>
        <translation>Invalid Z axis speed, the Z axis does not move: %1</translation>
    </message>
    <message>
        <source>高数量指令 填充开始出光: %1 指令条数</source>
        <translation>Many commands, fill laser on: %1 commands</translation>
    </message>
    <message>
        <source>开始移动Z %1 轴到结束位置...speed: %2</source>
        <translation>Moving Z %1 axis to the end position...speed: %2</translation>
    </message>
    <message>
        <source>4正常开始出光: %1 指令条数, %2</source>
        <translation>4 Laser on: %1 commands, %2</translation>
    </message>
    <message>
        <source>5正常开始出光: %1 指令条数</source>
        <translation>5 Laser on: %1 commands</translation>
    </message>
    <message>
        <source>低数量 开始出光: %1 指令条数, %2</source>
        <translation>Few commands, laser on: %1 commands, %2</translation>
    </message>
    <message>
        <source>线宽: %1</source>
        <translation>Line width: %1</translation>
    </message>
    <message>
        <source>大幅面加工次数: %1</source>
        <translation>Large-format passes: %1</translation>
    </message>
    <message>
        <source>Z轴时间 %1</source>
        <translation>Z axis time %1</translation>
    </message>
    <message>
        <source>一圈所需时间2 %1</source>
        <translation>Time for one lap 2 %1</translation>
    </message>
    <message>
        <source>一圈时间无效,只加工一圈: %1</source>
        <translation>Invalid lap time, processing one lap only: %1</translation>
    </message>
    <message>
        <source>需要加工圈数: %1</source>
        <translation>Laps to process: %1</translation>
    </message>
    <message>
        <source>头 %1 开始运行电机缓冲...</source>
        <translation>Head %1 starting the motor buffer...</translation>
    </message>
    <message>
        <source>平台号无效 %1</source>
        <translation>Invalid platform number %1</translation>
    </message>
    <message>
        <source>振镜头%1加工失败: %2</source>
        <translation>Galvo head %1 processing failed: %2</translation>
    </message>
    <message>
        <source>PR状态: %1 %2</source>
        <translation>PR state: %1 %2</translation>
    </message>
    <message>
        <source>加工高度: %1 ,时间: %2</source>
        <translation>Processing height: %1 , time: %2</translation>
    </message>
    <message>
        <source>Z轴进给失败: 加工时间无效 %1</source>
        <translation>Z axis feed failed: invalid processing time %1</translation>
    </message>
    <message>
        <source>加工时Z轴速度: %1 %2</source>
        <translation>Z axis speed while processing: %1 %2</translation>
    </message>
    <message>
        <source>层: %1 规划： %2</source>
        <translation>Layer: %1 planning: %2</translation>
    </message>
    <message>
        <source>头%1: %2</source>
        <translation>Head %1: %2</translation>
    </message>
    <message>
        <source>加工次数过大,限制为 %1 %2</source>
        <translation>Too many passes, limited to %1 %2</translation>
    </message>
    <message>
        <source>飞行速度、最大加速度: %1 %2</source>
        <translation>Flying speed, maximum acceleration: %1 %2</translation>
    </message>
    <message>
        <source>%1 飞行线程主动停止花费时间: %2</source>
        <translation>%1 flying thread stopped on request, time taken: %2</translation>
    </message>
    <message>
        <source>当前图层飞行加工结束 %1 %2</source>
        <translation>Flying processing of the current layer finished %1 %2</translation>
    </message>
    <message>
        <source>图层: %1 未进行数据规划，不加工</source>
        <translation>Layer: %1 has no data planning, not processed</translation>
    </message>
    <message>
        <source>钻孔参数索引无效: %1 %2 %3</source>
        <translation>Invalid drilling parameter index: %1 %2 %3</translation>
    </message>
    <message>
        <source>钻孔参数保存失败: %1 %2</source>
        <translation>Saving the drilling parameters failed: %1 %2</translation>
    </message>
    <message>
        <source>打散图形后的类型： %1 %2</source>
        <translation>Types after breaking up the shape: %1 %2</translation>
    </message>
    <message>
        <source>振镜头%1的指令仍在发送,停止不再等待</source>
        <translation>Galvo head %1 commands are still being sent, the stop no longer waits</translation>
    </message>
    <message>
        <source>轴%1移动失败</source>
        <translation>Axis %1 move failed</translation>
    </message>
    <message>
        <source>轴%1未到位</source>
        <translation>Axis %1 not in position</translation>
    </message>
    <message>
        <source>加工已停止: 已加工 %1 个图形, 用时 %2</source>
        <translation>Processing stopped: %1 shapes processed, in %2</translation>
    </message>
    <message>
        <source>共:%1个识别点</source>
        <translation>In all: %1 recognition points</translation>
    </message>
    <message>
        <source>当前理论坐标:(%1,%2)</source>
        <translation>Current theoretical coordinates: (%1,%2)</translation>
    </message>
    <message>
        <source>保存工位:%1 marks偏移数据</source>
        <translation>Saving the mark offset data of station %1</translation>
    </message>
    <message>
        <source>工位X:%1-&gt;%2</source>
        <translation>Station X: %1-&gt;%2</translation>
    </message>
    <message>
        <source>工位Y:%1-&gt;%2</source>
        <translation>Station Y: %1-&gt;%2</translation>
    </message>
    <message>
        <source>工位一，第:%1个mark偏移:(%2 %3)</source>
        <translation>Station 1, offset of mark %1: (%2 %3)</translation>
    </message>
    <message>
        <source>工位:%1开始自动mark测试</source>
        <translation>Station %1: automatic mark test started</translation>
    </message>
    <message>
        <source>%1 mark点跳过试刻</source>
        <translation>Mark %1: test marking skipped</translation>
    </message>
    <message>
        <source>移动位置x:%1 %2 %3</source>
        <translation>Move position x: %1 %2 %3</translation>
    </message>
    <message>
        <source>移动位置y:%1 %2 %3</source>
        <translation>Move position y: %1 %2 %3</translation>
    </message>
    <message>
        <source>第:%1个mark点偏移识别失败</source>
        <translation>Recognition of the offset of mark %1 failed</translation>
    </message>
    <message>
        <source>得到当前mark点偏差：%1 %2</source>
        <translation>Deviation of the current mark: %1 %2</translation>
    </message>
    <message>
        <source>振镜，mark点：%1 %2</source>
        <translation>Galvo, mark: %1 %2</translation>
    </message>
    <message>
        <source>到达指定位置，试刻十字,振镜，mark点：%1 %2</source>
        <translation>At the given position, test-marking a cross; galvo, mark: %1 %2</translation>
    </message>
    <message>
        <source>试刻结束 相机移到试刻处：%1 %2</source>
        <translation>Test marking done, camera moving to the test mark: %1 %2</translation>
    </message>
    <message>
        <source>相机当前位置和偏移:%1 %2 %3</source>
        <translation>Camera position and offset: %1 %2 %3</translation>
    </message>
    <message>
        <source>相机偏移量:%1 %2</source>
        <translation>Camera offset: %1 %2</translation>
    </message>
    <message>
        <source>KCameraOperat::getCurrentPos(): 当前x: %1,  当前y: %2</source>
        <translation>KCameraOperat::getCurrentPos(): current x: %1,  current y: %2</translation>
    </message>
    <message>
        <source>视觉库 设置偏移量:%1 %2</source>
        <translation>Vision library: offset set to %1 %2</translation>
    </message>
    <message>
        <source>平台:%1,工位:%2</source>
        <translation>Platform: %1, station: %2</translation>
    </message>
    <message>
        <source>加工坐标:%1,CCD坐标:%2</source>
        <translation>Processing coordinates: %1, CCD coordinates: %2</translation>
    </message>
    <message>
        <source>设置相机零点:%1 %2</source>
        <translation>Camera zero point set: %1 %2</translation>
    </message>
    <message>
        <source>视觉偏移:%1 当前位置:%2 相机偏移:%3</source>
        <translation>Vision offset: %1 current position: %2 camera offset: %3</translation>
    </message>
    <message>
        <source>-----------视觉识别结果坐标:%1 %2ms</source>
        <translation>-----------Vision recognition result coordinates: %1 %2ms</translation>
    </message>
    <message>
        <source>振镜和平台分别是：%1 %2</source>
        <translation>Galvo and platform: %1 %2</translation>
    </message>
    <message>
        <source>应用结果 旋转 平移为:%1 %2 %3</source>
        <translation>Applied result, rotation and translation: %1 %2 %3</translation>
    </message>
    <message>
        <source>应用结果 旋转 平移为 :%1 %2 %3</source>
        <translation>Applied result, rotation and translation : %1 %2 %3</translation>
    </message>
    <message>
        <source>识别大小为 :%1,%2</source>
        <translation>Recognised size : %1,%2</translation>
    </message>
    <message>
        <source>外部视觉结果超出平台范围:%1 %2</source>
        <translation>External vision result out of the platform&apos;s range: %1 %2</translation>
    </message>
    <message>
        <source>设置平台2 %1 %2 %3</source>
        <translation>Platform 2 set: %1 %2 %3</translation>
    </message>
    <message>
        <source>加工次数:%1,退出标志:0</source>
        <translation>Passes: %1, exit flag: 0</translation>
    </message>
    <message>
        <source>标刻 %1 %2 %3</source>
        <translation>Marking %1 %2 %3</translation>
    </message>
    <message>
        <source>%1  该图形四振镜 %2 均已加工完成</source>
        <translation>%1  this figure is done on all four galvos (%2)</translation>
    </message>
    <message>
        <source>当前时间:%1</source>
        <translation>Current time: %1</translation>
    </message>
    <message>
        <source>读码器连接失败!错误:%1</source>
        <translation>Code reader connection failed! Error: %1</translation>
    </message>
    <message>
        <source>Z移动 subdivide:%1 pos:%2</source>
        <translation>Z move subdivide: %1 pos: %2</translation>
    </message>
    <message>
        <source>固定偏移:%1 %2</source>
        <translation>Fixed offset: %1 %2</translation>
    </message>
    <message>
        <source>PLC寄存器范围无效:%1 %2</source>
        <translation>Invalid PLC register range: %1 %2</translation>
    </message>
    <message>
        <source>平台轴%1等待超时:%2</source>
        <translation>Platform axis %1 wait timed out: %2</translation>
    </message>
    <message>
        <source>是否加工信息00:%1 %2</source>
        <translation>Processing flags 00: %1 %2</translation>
    </message>
    <message>
        <source>是否加工信息11:%1 %2</source>
        <translation>Processing flags 11: %1 %2</translation>
    </message>
    <message>
        <source>anayIsWorking %1平台 是否加工情况:%2</source>
        <translation>anayIsWorking platform %1, processing flags: %2</translation>
    </message>
    <message>
        <source>移到平台一砸C角1</source>
        <translation>Moving to platform 1 corner C 1</translation>
    </message>
    <message>
        <source>移到平台一砸C角2</source>
        <translation>Moving to platform 1 corner C 2</translation>
    </message>
    <message>
        <source>启动抓靶流程</source>
        <translation>Target search started</translation>
    </message>
    <message>
        <source>平台1 移动至放NG料</source>
        <translation>Platform 1 moving to the NG drop</translation>
    </message>
    <message>
        <source>平台:%1启动抓靶流程*************</source>
        <translation>Platform %1: target search started*************</translation>
    </message>
    <message>
        <source>平台:%1结束抓靶流程************</source>
        <translation>Platform %1: target search ended************</translation>
    </message>
    <message>
        <source>[警告]工位%1mark点识别超时失败！</source>
        <translation>[Warning] Station %1: mark recognition timed out!</translation>
    </message>
    <message>
        <source>平台一已使用外部视觉结果</source>
        <translation>Platform 1 used the external vision result</translation>
    </message>
    <message>
        <source>平台二已使用外部视觉结果</source>
        <translation>Platform 2 used the external vision result</translation>
    </message>
    <message>
        <source>
-----------------开始抓第:%1个mark点--------------------------</source>
        <translation>
-----------------Seeking mark %1--------------------------</translation>
    </message>
    <message>
        <source>平台未到mark点位置, 停止抓靶:%1 %2</source>
        <translation>The platform did not reach the mark, target search stopped: %1 %2</translation>
    </message>
    <message>
        <source>第:%1次识别...</source>
        <translation>Recognition attempt %1...</translation>
    </message>
    <message>
        <source>第%1个mark点识别失败</source>
        <translation>Recognition of mark %1 failed</translation>
    </message>
    <message>
        <source>抓到的mark点偏移：(%1,%2)</source>
        <translation>Offset of the mark found: (%1,%2)</translation>
    </message>
    <message>
        <source>平台一--------最终使用结果,旋转:%1,平移:(%2,%3) 耗时:%4ms</source>
        <translation>Platform 1--------result used, rotation: %1, translation: (%2,%3) time: %4ms</translation>
    </message>
    <message>
        <source>平台二--------最终使用结果,旋转:%1,平移:(%2,%3) 耗时:%4ms</source>
        <translation>Platform 2--------result used, rotation: %1, translation: (%2,%3) time: %4ms</translation>
    </message>
    <message>
        <source>第:%1个工位抓靶结束！</source>
        <translation>Target search of station %1 done!</translation>
    </message>
    <message>
        <source>平台一抓靶错误处理被停止</source>
        <translation>Platform 1: target search error handling stopped</translation>
    </message>
    <message>
        <source>平台二抓靶错误处理被停止</source>
        <translation>Platform 2: target search error handling stopped</translation>
    </message>
    <message>
        <source>平台一继续抓靶</source>
        <translation>Platform 1: target search continues</translation>
    </message>
    <message>
        <source>平台二继续抓靶</source>
        <translation>Platform 2: target search continues</translation>
    </message>
    <message>
        <source>平台一跳过抓靶</source>
        <translation>Platform 1: target search skipped</translation>
    </message>
    <message>
        <source>平台二跳过抓靶</source>
        <translation>Platform 2: target search skipped</translation>
    </message>
    <message>
        <source>平台一重新摆片</source>
        <translation>Platform 1: place the piece again</translation>
    </message>
    <message>
        <source>平台二重新摆片</source>
        <translation>Platform 2: place the piece again</translation>
    </message>
    <message>
        <source>抓靶错误处理:0000</source>
        <translation>Target search error handling: 0000</translation>
    </message>
    <message>
        <source>%1此处不加工</source>
        <translation>%1: not processed here</translation>
    </message>
    <message>
        <source>第%1块物料抓靶</source>
        <translation>Target search of piece %1</translation>
    </message>
    <message>
        <source>平台二 =&gt;%1工位计算抓靶图像数据-&gt;旋转角度:%2°;中心偏移:(%3,%4)</source>
        <translation>Platform 2 =&gt;station %1 target image data-&gt;rotation: %2°; centre offset: (%3,%4)</translation>
    </message>
    <message>
        <source>%1工位图像大小宽高:%2,%3</source>
        <translation>Station %1 image width and height: %2,%3</translation>
    </message>
    <message>
        <source>抓靶结果文件无法写入:%1 %2</source>
        <translation>The target search result file cannot be written: %1 %2</translation>
    </message>
    <message>
        <source>抓靶结果文件写入失败:%1 %2</source>
        <translation>Writing the target search result file failed: %1 %2</translation>
    </message>
    <message>
        <source>写入失败:%1 %2</source>
        <translation>Writing failed: %1 %2</translation>
    </message>
    <message>
        <source>测量数据:(%1) (%2)</source>
        <translation>Measured data: (%1) (%2)</translation>
    </message>
    <message>
        <source>%1创建成功!</source>
        <translation>%1 created!</translation>
    </message>
    <message>
        <source>%1创建失败!</source>
        <translation>%1 could not be created!</translation>
    </message>
    <message>
        <source>写入Mark%1.txt文件结束</source>
        <translation>Writing Mark%1.txt finished</translation>
    </message>
    <message>
        <source>振镜%1 %2无效: 范围 %3, 网格 %4x%5, 点数 %6</source>
        <translation>Galvo %1 %2 invalid: range %3, grid %4x%5, points %6</translation>
    </message>
    <message>
        <source>m_dstPolygon  的平台参数有误:%1 %2</source>
        <translation>m_dstPolygon: wrong platform parameters: %1 %2</translation>
    </message>
    <message>
        <source>getQtransform的平台参数有误:%1 %2</source>
        <translation>getQtransform: wrong platform parameters: %1 %2</translation>
    </message>
    <message>
        <source>修改网格行高，当前排列方式1:%1 %2</source>
        <translation>Grid rows changed, current arrangement 1: %1 %2</translation>
    </message>
    <message>
        <source>输入点 (%1,%2) (%3,%4) (%5,%6) (%7,%8)</source>
        <translation>Input points (%1,%2) (%3,%4) (%5,%6) (%7,%8)</translation>
    </message>
    <message>
        <source>平分线1角度 %1, 平分线2角度 %2</source>
        <translation>Bisector 1 angle %1, bisector 2 angle %2</translation>
    </message>
    <message>
        <source>定位点不足四个:%1 %2</source>
        <translation>Fewer than four locating points: %1 %2</translation>
    </message>
    <message>
        <source>旋转计算结果：fAngle：%1,fBadAngle：%2（ap 1-4:%3 %4 %5 %6)...</source>
        <translation>Rotation result: fAngle: %1, fBadAngle: %2 (ap 1-4: %3 %4 %5 %6)...</translation>
    </message>
    <message>
        <source>去掉差边平移计算结果[算法2]：%1 nAngleMaxNo=%2</source>
        <translation>Translation without the worst edge [algorithm 2]: %1 nAngleMaxNo=%2</translation>
    </message>
    <message>
        <source>===========视觉定位结果：旋转角度%1度，平移量：(%2,%3)</source>
        <translation>===========Vision placement result: rotation %1 degrees, translation: (%2,%3)</translation>
    </message>
    <message>
        <source>实际四条边长度,底边:%1,右边:%2,顶边：%3,左边:%4</source>
        <translation>Actual edge lengths, bottom: %1, right: %2, top: %3, left: %4</translation>
    </message>
    <message>
        <source>%1 飞行线程状态 %2</source>
        <translation>%1 flight thread running: %2</translation>
    </message>
    <message>
        <source>振镜 %1 试刻完成 %2</source>
        <translation>Galvo %1 test marking done %2</translation>
    </message>
    <message>
        <source>I%1读取失败, 不恢复: %2</source>
        <translation>Reading I%1 failed, not restored: %2</translation>
    </message>
    <message>
        <source>加工至:%1次，停止加工</source>
        <translation>Processed up to pass %1, processing stopped</translation>
    </message>
    <message>
        <source>图形序号:%1,图层:%2不加工</source>
        <translation>Figure number %1, layer %2: not processed</translation>
    </message>
    <message>
        <source>第%1mark点识别失败</source>
        <translation>Recognition of mark %1 failed</translation>
    </message>
    <message>
        <source>文件&quot;%1&quot;写入失败</source>
        <translation>Writing the file &quot;%1&quot; failed</translation>
    </message>
    <message>
        <source>文件&quot;%1&quot;中%2个参数缺失或无法读取, 保留原值</source>
        <translation>%2 parameters in the file &quot;%1&quot; are missing or unreadable, the former values are kept</translation>
    </message>
    <message>
        <source>得到的内容:%1</source>
        <translation>Content read: %1</translation>
    </message>
    <message>
        <source>重新读取参数加工速度:%1</source>
        <translation>Processing speed read again: %1</translation>
    </message>
    <message>
        <source>重新读取参数加工模式:%1</source>
        <translation>Processing mode read again: %1</translation>
    </message>
    <message>
        <source>轴:%1开始回零</source>
        <translation>Axis %1: homing started</translation>
    </message>
    <message>
        <source>X轴有误!:%1</source>
        <translation>X axis wrong!: %1</translation>
    </message>
    <message>
        <source>Y轴有误!:%1</source>
        <translation>Y axis wrong!: %1</translation>
    </message>
    <message>
        <source>细分：%1,  pos:%2</source>
        <translation>Subdivision: %1,  pos: %2</translation>
    </message>
    <message>
        <source>设置零点后:%1 %2</source>
        <translation>After setting the zero point: %1 %2</translation>
    </message>
    <message>
        <source>UserAxisControlManager::getAxisSubdivide 板卡错误! %1</source>
        <translation>UserAxisControlManager::getAxisSubdivide wrong card! %1</translation>
    </message>
    <message>
        <source>外部视觉标定已停止</source>
        <translation>External vision calibration stopped</translation>
    </message>
    <message>
        <source>振镜测试范围:%1</source>
        <translation>Galvo test range:%1</translation>
    </message>
</context>
<context>
    <name>MotorParaSettings</name>
    <message>
        <source>电机参数设置</source>
        <translation>Motor parameters</translation>
    </message>
    <message>
        <source>卡1-运行速度</source>
        <translation>Card 1 - work speed</translation>
    </message>
    <message>
        <source>卡1-回限位速度</source>
        <translation>Card 1 - limit speed</translation>
    </message>
    <message>
        <source>卡1-回零速度</source>
        <translation>Card 1 - homing speed</translation>
    </message>
    <message>
        <source>卡1-手动速度</source>
        <translation>Card 1 - jog speed</translation>
    </message>
    <message>
        <source>卡1-坐标系细分</source>
        <translation>Card 1 - pulses per unit</translation>
    </message>
    <message>
        <source>卡1-加速度</source>
        <translation>Card 1 - acceleration</translation>
    </message>
    <message>
        <source>卡2-运行速度</source>
        <translation>Card 2 - work speed</translation>
    </message>
    <message>
        <source>卡2-回限位速度</source>
        <translation>Card 2 - limit speed</translation>
    </message>
    <message>
        <source>卡2-回零速度</source>
        <translation>Card 2 - homing speed</translation>
    </message>
    <message>
        <source>卡2-手动速度</source>
        <translation>Card 2 - jog speed</translation>
    </message>
    <message>
        <source>卡2-坐标系细分</source>
        <translation>Card 2 - pulses per unit</translation>
    </message>
    <message>
        <source>轴%1: </source>
        <translation>Axis %1: </translation>
    </message>
    <message>
        <source>轴方向</source>
        <translation>Axis direction</translation>
    </message>
    <message>
        <source>卡%1-轴%2反向</source>
        <translation>Card %1 - axis %2 reversed</translation>
    </message>
    <message>
        <source>启用双驱</source>
        <translation>Dual drive</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>MultipleProcessingDialog</name>
    <message>
        <source>钻孔工艺设置</source>
        <translation>Drilling Process</translation>
    </message>
    <message>
        <source>加工模式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>振镜</source>
        <translation>Galvo</translation>
    </message>
    <message>
        <source>电机 + 振镜</source>
        <translation>Motor + galvo</translation>
    </message>
    <message>
        <source>路径画圆</source>
        <translation>Path circles</translation>
    </message>
    <message>
        <source>加工结束后</source>
        <translation>When done</translation>
    </message>
    <message>
        <source>不移动</source>
        <translation>Stay</translation>
    </message>
    <message>
        <source>移动到起始点</source>
        <translation>To start point</translation>
    </message>
    <message>
        <source>移动到上料点</source>
        <translation>To loading point</translation>
    </message>
    <message>
        <source>移动到下料点</source>
        <translation>To unloading point</translation>
    </message>
    <message>
        <source>1次加工</source>
        <translation>1 step</translation>
    </message>
    <message>
        <source>2次加工</source>
        <translation>2 steps</translation>
    </message>
    <message>
        <source>3次加工</source>
        <translation>3 steps</translation>
    </message>
    <message>
        <source>4次加工</source>
        <translation>4 steps</translation>
    </message>
    <message>
        <source>5次加工</source>
        <translation>5 steps</translation>
    </message>
    <message>
        <source>笔号</source>
        <translation>Pen </translation>
    </message>
    <message>
        <source>出光指令条数</source>
        <translation>Laser-on commands</translation>
    </message>
    <message>
        <source>次数--</source>
        <translation>Step </translation>
    </message>
    <message>
        <source>该层是否加工</source>
        <translation>Process this layer</translation>
    </message>
    <message>
        <source>Z轴步进模式</source>
        <translation>Z step mode</translation>
    </message>
    <message>
        <source>振镜头1</source>
        <translation>Galvo head 1</translation>
    </message>
    <message>
        <source>振镜头2</source>
        <translation>Galvo head 2</translation>
    </message>
    <message>
        <source>振镜头3</source>
        <translation>Galvo head 3</translation>
    </message>
    <message>
        <source>振镜头4</source>
        <translation>Galvo head 4</translation>
    </message>
    <message>
        <source>加工参数</source>
        <translation>Process parameters</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>功率</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Q脉宽</source>
        <translation>Q pulse width</translation>
    </message>
    <message>
        <source>延时参数</source>
        <translation>Delays</translation>
    </message>
    <message>
        <source>开光延时</source>
        <translation>Laser on delay</translation>
    </message>
    <message>
        <source>关光延时</source>
        <translation>Laser off delay</translation>
    </message>
    <message>
        <source>结束延时</source>
        <translation>End delay</translation>
    </message>
    <message>
        <source>多边形延时</source>
        <translation>Polygon delay</translation>
    </message>
    <message>
        <source>跳转延时</source>
        <translation>Jump delay</translation>
    </message>
    <message>
        <source>跳转速度</source>
        <translation>Jump speed</translation>
    </message>
    <message>
        <source>Z轴参数</source>
        <translation>Z axis</translation>
    </message>
    <message>
        <source>使用Z轴螺旋加工</source>
        <translation>Z-axis spiral</translation>
    </message>
    <message>
        <source>回到起始点</source>
        <translation>Return to start</translation>
    </message>
    <message>
        <source>加工起始高度</source>
        <translation>Start height</translation>
    </message>
    <message>
        <source>加工结束高度</source>
        <translation>End height</translation>
    </message>
    <message>
        <source>Z轴移动速度</source>
        <translation>Z speed</translation>
    </message>
    <message>
        <source>标刻次数</source>
        <translation>Mark passes</translation>
    </message>
    <message>
        <source>起始位置</source>
        <translation>Start position</translation>
    </message>
    <message>
        <source>给进高度</source>
        <translation>Feed height</translation>
    </message>
    <message>
        <source>总加工次数</source>
        <translation>Total passes</translation>
    </message>
    <message>
        <source>抬升加工次数</source>
        <translation>Lift passes</translation>
    </message>
    <message>
        <source>起始角度</source>
        <translation>Start angle</translation>
    </message>
    <message>
        <source>累进角度</source>
        <translation>Angle step</translation>
    </message>
    <message>
        <source>平台运动参数</source>
        <translation>Stage motion</translation>
    </message>
    <message>
        <source>直线加速度:</source>
        <translation>Line acceleration:</translation>
    </message>
    <message>
        <source>转弯加速度:</source>
        <translation>Corner acceleration:</translation>
    </message>
    <message>
        <source>目标速度:</source>
        <translation>Target speed:</translation>
    </message>
    <message>
        <source>线宽:</source>
        <translation>Line width:</translation>
    </message>
    <message>
        <source>路径画圆参数</source>
        <translation>Path circles</translation>
    </message>
    <message>
        <source>图形跳转速度</source>
        <translation>Shape jump speed</translation>
    </message>
    <message>
        <source>画圆间距</source>
        <translation>Circle spacing</translation>
    </message>
    <message>
        <source>振镜宽度</source>
        <translation>Galvo width</translation>
    </message>
    <message>
        <source>分块宽度</source>
        <translation>Block width</translation>
    </message>
    <message>
        <source>振镜高度</source>
        <translation>Galvo height</translation>
    </message>
    <message>
        <source>分块高度</source>
        <translation>Block height</translation>
    </message>
    <message>
        <source>获取数据</source>
        <translation>Get data</translation>
    </message>
    <message>
        <source>数据规划</source>
        <translation>Plan data</translation>
    </message>
    <message>
        <source>复制参数</source>
        <translation>Copy values</translation>
    </message>
    <message>
        <source>粘贴参数</source>
        <translation>Paste values</translation>
    </message>
    <message>
        <source>应用全部振镜头</source>
        <translation>Apply to all heads</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>“保存”把参数存入本机的设置, 下次启动仍在。图纸的参数在保存图纸时 (文件 › 另存为...) 存入图纸旁的 .ini 文件, 打开图纸时读回, 取代本机的参数。</source>
        <translation>“Save” keeps the parameters in this machine&apos;s settings, for the next start too. A drawing keeps its own when it is saved (File › Save as...), in the .ini file beside it; opening the drawing reads them back in place of this machine&apos;s.</translation>
    </message>
</context>
<context>
    <name>OptimSettingDialog</name>
    <message>
        <source>优化设置</source>
        <translation>Optimisation</translation>
    </message>
    <message>
        <source>自动样条转多段</source>
        <translation>Splines to polylines</translation>
    </message>
    <message>
        <source>样条精度</source>
        <translation>Spline tolerance</translation>
    </message>
    <message>
        <source>自动删除重复线</source>
        <translation>Remove duplicate lines</translation>
    </message>
    <message>
        <source>重复线精度</source>
        <translation>Duplicate tolerance</translation>
    </message>
    <message>
        <source>自动合并相连线</source>
        <translation>Join connected lines</translation>
    </message>
    <message>
        <source>合并精度</source>
        <translation>Join tolerance</translation>
    </message>
    <message>
        <source>自动删除微小图形</source>
        <translation>Remove tiny shapes</translation>
    </message>
    <message>
        <source>微小尺寸</source>
        <translation>Tiny size</translation>
    </message>
    <message>
        <source>图形选中虚线显示</source>
        <translation>Dashed selection</translation>
    </message>
    <message>
        <source>点击图形外取消全部</source>
        <translation>Click outside deselects all</translation>
    </message>
    <message>
        <source>倒圆/释放角精度：</source>
        <translation>Fillet/release tolerance:</translation>
    </message>
    <message>
        <source>数据转换精度：</source>
        <translation>Conversion tolerance:</translation>
    </message>
</context>
<context>
    <name>OvShell</name>
    <message>
        <source>加工正在进行, 是否停止加工并退出?</source>
        <translation>A job is running. Stop the job and exit?</translation>
    </message>
</context>
<context>
    <name>PLCConnectDialog</name>
    <message>
        <source>配置参数</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>读码器连接测试</source>
        <translation>Barcode Reader Test</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>% 读码光源</source>
        <translation>% Reader Light</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>读码校验</source>
        <translation>Check Code</translation>
    </message>
    <message>
        <source>屏蔽</source>
        <translation>Exclude</translation>
    </message>
    <message>
        <source>exCam.txt:</source>
        <translation>exCam.txt:</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>PLC连接测试</source>
        <translation>PLC Connection Test</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>tcp通讯信息: </source>
        <translation>TCP messages: </translation>
    </message>
    <message>
        <source>旋转图像测试</source>
        <translation>Image rotation test</translation>
    </message>
    <message>
        <source>PLC地址读取</source>
        <translation>Read PLC address</translation>
    </message>
    <message>
        <source>PLC地址</source>
        <translation>PLC address</translation>
    </message>
</context>
<context>
    <name>ParameterLibraryDialog</name>
    <message>
        <source>标刻参数库</source>
        <translation>Marking Parameter Library</translation>
    </message>
    <message>
        <source>参数库</source>
        <translation>Parameter library</translation>
    </message>
    <message>
        <source>当前参数另存为</source>
        <translation>Save current as</translation>
    </message>
    <message>
        <source>删除被选择参数</source>
        <translation>Delete selected</translation>
    </message>
    <message>
        <source>参数设为默认值</source>
        <translation>Make default</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PlcCuttingThread1</name>
    <message>
        <source>超出切割范围,不允许加工!</source>
        <translation>Outside the cutting range, processing not allowed!</translation>
    </message>
</context>
<context>
    <name>PlcPollingThread</name>
    <message>
        <source>是否启用PLC自动化控制模式?注意操作安全!</source>
        <translation>Switch to PLC automatic control? Mind operating safety!</translation>
    </message>
</context>
<context>
    <name>PowerFreqDialog</name>
    <message>
        <source>功率-频率设置</source>
        <translation>Power/Frequency</translation>
    </message>
    <message>
        <source>启用频率必须同时启用功率!</source>
        <translation>Frequency needs power enabled too!</translation>
    </message>
    <message>
        <source>启用功率</source>
        <translation>Use power table</translation>
    </message>
    <message>
        <source>启用频率</source>
        <translation>Use frequency table</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>PowerMappingDialog</name>
    <message>
        <source>功率映射</source>
        <translation>Power Mapping</translation>
    </message>
    <message>
        <source>功率(%)</source>
        <translation>Power (%)</translation>
    </message>
    <message>
        <source>实际比例(%)</source>
        <translation>Actual ratio (%)</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ProcessProgressDialog</name>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>引线检查中，请稍等 </source>
        <translation>Checking leads, please wait </translation>
    </message>
    <message>
        <source>引线修复中，请稍等 </source>
        <translation>Repairing leads, please wait </translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RadiouRectangle</name>
    <message>
        <source>圆角矩形</source>
        <translation>Rounded rectangle</translation>
    </message>
    <message>
        <source>矩形中心</source>
        <translation>Rectangle centre</translation>
    </message>
    <message>
        <source>宽度:</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>高度:</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>圆角半径:</source>
        <translation>Corner radius:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SQLiteList</name>
    <message>
        <source>OVScan日志数据库打开失败.</source>
        <translation>The OVScan log database could not be opened.</translation>
    </message>
    <message>
        <source>初始密码</source>
        <translation>Initial Password</translation>
    </message>
    <message>
        <source>请设置%1的初始密码:</source>
        <translation>Set the initial password of %1:</translation>
    </message>
    <message>
        <source>保存表格</source>
        <translation>Save Table</translation>
    </message>
    <message>
        <source>csv File(*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>数据库文件导出失败！</source>
        <translation>Exporting the database file failed!</translation>
    </message>
    <message>
        <source>管理员</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>技术员</source>
        <translation>Technician</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>请再次输入%1的初始密码:</source>
        <translation>Enter the initial password of %1 again:</translation>
    </message>
    <message>
        <source>两次输入的密码不一致，请重新输入。</source>
        <translation>The two passwords differ. Please enter them again.</translation>
    </message>
</context>
<context>
    <name>SeekErrorDialog</name>
    <message>
        <source>抓靶异常</source>
        <translation>Mark capture error</translation>
    </message>
    <message>
        <source>抓靶失败，请选择处理方式</source>
        <translation>Mark capture failed, choose how to proceed</translation>
    </message>
    <message>
        <source>继续抓靶</source>
        <translation>Capture again</translation>
    </message>
    <message>
        <source>跳过抓靶</source>
        <translation>Skip capture</translation>
    </message>
    <message>
        <source>重新摆片</source>
        <translation>Re-place sheet</translation>
    </message>
    <message>
        <source>取走料片</source>
        <translation>Take sheet away</translation>
    </message>
</context>
<context>
    <name>StatusIOCard1Dialog</name>
    <message>
        <source>IO状态</source>
        <translation>IO state</translation>
    </message>
</context>
<context>
    <name>StatusIOCardSetDialog</name>
    <message>
        <source>输出IO设置</source>
        <translation>Output IO Settings</translation>
    </message>
    <message>
        <source>启用吹气</source>
        <translation>Enable gas blowing</translation>
    </message>
</context>
<context>
    <name>StatusIODialog</name>
    <message>
        <source>IO状态</source>
        <translation>IO state</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>急停</source>
        <translation>E-stop</translation>
    </message>
    <message>
        <source>PLC就位</source>
        <translation>PLC ready</translation>
    </message>
    <message>
        <source>红灯</source>
        <translation>Red lamp</translation>
    </message>
    <message>
        <source>黄灯</source>
        <translation>Yellow lamp</translation>
    </message>
    <message>
        <source>绿灯</source>
        <translation>Green lamp</translation>
    </message>
    <message>
        <source>蜂鸣</source>
        <translation>Buzzer</translation>
    </message>
    <message>
        <source>吸附</source>
        <translation>Suction</translation>
    </message>
    <message>
        <source>吹气</source>
        <translation>Gas</translation>
    </message>
    <message>
        <source>PLC到位</source>
        <translation>PLC in place</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>Inputs</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Outputs</translation>
    </message>
</context>
<context>
    <name>SystemParameterDialog</name>
    <message>
        <source>系统设置</source>
        <translation>System Settings</translation>
    </message>
    <message>
        <source>常规</source>
        <translation>General</translation>
    </message>
    <message>
        <source>坐标显示</source>
        <translation>Coordinates</translation>
    </message>
    <message>
        <source>关于软件</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>水平粘贴偏移</source>
        <translation>Paste offset X</translation>
    </message>
    <message>
        <source>毫米</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>垂直粘贴偏移</source>
        <translation>Paste offset Y</translation>
    </message>
    <message>
        <source>视觉类型</source>
        <translation>Vision</translation>
    </message>
    <message>
        <source>内部视觉</source>
        <translation>Internal</translation>
    </message>
    <message>
        <source>外部视觉</source>
        <translation>External</translation>
    </message>
    <message>
        <source>钻孔模式</source>
        <translation>Drilling mode</translation>
    </message>
    <message>
        <source>模式1</source>
        <translation>Mode 1</translation>
    </message>
    <message>
        <source>模式2</source>
        <translation>Mode 2</translation>
    </message>
    <message>
        <source>坐标类型</source>
        <translation>Coordinates</translation>
    </message>
    <message>
        <source>相对坐标</source>
        <translation>Relative</translation>
    </message>
    <message>
        <source>机械坐标</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>自定义软件名:</source>
        <translation>Software name:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>UserCardControlManager</name>
    <message>
        <source>connect failed!</source>
        <translation>connect failed!</translation>
    </message>
    <message>
        <source>确定是否设置零点</source>
        <translation>Set the zero point here?</translation>
    </message>
</context>
<context>
    <name>UserMccControlManager</name>
    <message>
        <source>温度报警或未打开电源</source>
        <translation>Temperature alarm or power off</translation>
    </message>
    <message>
        <source>正常运行</source>
        <translation>Running normally</translation>
    </message>
    <message>
        <source>反激光报警</source>
        <translation>Back-reflection alarm</translation>
    </message>
    <message>
        <source>系统故障</source>
        <translation>System fault</translation>
    </message>
    <message>
        <source>电源供电异常</source>
        <translation>Power supply fault</translation>
    </message>
    <message>
        <source>激光器自检中，未准备好</source>
        <translation>Self-test, not ready</translation>
    </message>
    <message>
        <source>保留1</source>
        <translation>Reserved 1</translation>
    </message>
    <message>
        <source>保留2</source>
        <translation>Reserved 2</translation>
    </message>
    <message>
        <source>激光器%1%2!</source>
        <translation>Laser %1: %2! </translation>
    </message>
</context>
<context>
    <name>VisionViewDialog</name>
    <message>
        <source>相机</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>试刻</source>
        <translation>Test mark</translation>
    </message>
    <message>
        <source>基本参数</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>高级参数</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>识别方式</source>
        <translation>Recognition kind</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>十字</source>
        <translation>Cross</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>图像中心</source>
        <translation>Image centre</translation>
    </message>
    <message>
        <source>线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>当前模板名:</source>
        <translation>Current model:</translation>
    </message>
    <message>
        <source>删除当前模型</source>
        <translation>Delete model</translation>
    </message>
    <message>
        <source>创建新模型</source>
        <translation>New model</translation>
    </message>
    <message>
        <source>直径: </source>
        <translation>Diameter: </translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>长度: </source>
        <translation>Length: </translation>
    </message>
    <message>
        <source>线宽: </source>
        <translation>Line width: </translation>
    </message>
    <message>
        <source>识别参数</source>
        <translation>Recognition settings</translation>
    </message>
    <message>
        <source>视频图像参数</source>
        <translation>Image settings</translation>
    </message>
    <message>
        <source>容差</source>
        <translation>Tolerance</translation>
    </message>
    <message>
        <source>曝光</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>伽马</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>横</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>竖</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>外部光源1</source>
        <translation>Light 1</translation>
    </message>
    <message>
        <source>相机旋转: </source>
        <translation>Rotation: </translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>水平镜像</source>
        <translation>Mirror X</translation>
    </message>
    <message>
        <source>垂直镜像</source>
        <translation>Mirror Y</translation>
    </message>
    <message>
        <source>相机分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>图像宽度:</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>图像高度:</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>像素比: </source>
        <translation>Pixel ratio: </translation>
    </message>
    <message>
        <source>pix/mm</source>
        <translation>pix/mm</translation>
    </message>
    <message>
        <source>X偏移: </source>
        <translation>X offset: </translation>
    </message>
    <message>
        <source>Y偏移: </source>
        <translation>Y offset: </translation>
    </message>
    <message>
        <source>平台稳定时间: </source>
        <translation>Settle time: </translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>图像识别时间: </source>
        <translation>Recognition time: </translation>
    </message>
    <message>
        <source>清晰位置: </source>
        <translation>Focus height: </translation>
    </message>
    <message>
        <source>获取当前</source>
        <translation>Take current</translation>
    </message>
    <message>
        <source>计算像素比</source>
        <translation>Pixel ratio</translation>
    </message>
    <message>
        <source>计算偏移量</source>
        <translation>Camera offset</translation>
    </message>
    <message>
        <source>获取当前位置</source>
        <translation>Current position</translation>
    </message>
    <message>
        <source>纵向测试</source>
        <translation>Vertical test</translation>
    </message>
    <message>
        <source>试刻图形</source>
        <translation>Test shape</translation>
    </message>
    <message>
        <source>圆形</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>点击图像移动平台</source>
        <translation>Click to move stage</translation>
    </message>
    <message>
        <source>显示刻度尺</source>
        <translation>Show ruler</translation>
    </message>
    <message>
        <source>   使用图像轮廓生成图形</source>
        <translation>   Shapes from image contours</translation>
    </message>
    <message>
        <source>显示定位结果参数</source>
        <translation>Show result values</translation>
    </message>
    <message>
        <source>相机重连</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>打开图片</source>
        <translation>Open image</translation>
    </message>
    <message>
        <source>默认视图</source>
        <translation>Fit view</translation>
    </message>
    <message>
        <source>保存参数</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>到清晰位置</source>
        <translation>To focus</translation>
    </message>
    <message>
        <source>到相机零点</source>
        <translation>To zero</translation>
    </message>
    <message>
        <source>设置相机零点</source>
        <translation>Set zero</translation>
    </message>
    <message>
        <source>相机到振镜</source>
        <translation>Camera→galvo</translation>
    </message>
    <message>
        <source>到当前位置</source>
        <translation>To current</translation>
    </message>
    <message>
        <source>振镜到相机</source>
        <translation>Galvo→camera</translation>
    </message>
    <message>
        <source>相机品牌: </source>
        <translation>Camera make: </translation>
    </message>
    <message>
        <source>海康</source>
        <translation>Hikrobot</translation>
    </message>
    <message>
        <source>大恒</source>
        <translation>Daheng</translation>
    </message>
    <message>
        <source>HexSight建模</source>
        <translation>Model with HexSight</translation>
    </message>
    <message>
        <source>工位偏移</source>
        <translation>Station offsets</translation>
    </message>
    <message>
        <source>平台%1-%2号工位偏移</source>
        <translation>Platform %1, station %2 offset</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>定点移动</source>
        <translation>Move to point</translation>
    </message>
    <message>
        <source>移动平台到此位置</source>
        <translation>Move platform here</translation>
    </message>
    <message>
        <source>移动相机到此位置</source>
        <translation>Move camera here</translation>
    </message>
</context>
<context>
    <name>WorkParamSetting</name>
    <message>
        <source>振镜加工参数设置</source>
        <translation>Galvo Processing Parameters</translation>
    </message>
    <message>
        <source>连续模式</source>
        <translation>Continuous mode</translation>
    </message>
    <message>
        <source>步进模式</source>
        <translation>Step mode</translation>
    </message>
    <message>
        <source>定高模式</source>
        <translation>Fixed height mode</translation>
    </message>
    <message>
        <source>起始位置:</source>
        <translation>Start position:</translation>
    </message>
    <message>
        <source>进给高度:</source>
        <translation>Feed height:</translation>
    </message>
    <message>
        <source>进给速度:</source>
        <translation>Feed speed:</translation>
    </message>
    <message>
        <source>Z轴焦点:</source>
        <translation>Z focus:</translation>
    </message>
    <message>
        <source>加工次数:</source>
        <translation>Passes:</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ZCalibrationDialog</name>
    <message>
        <source>Z轴动态聚焦</source>
        <translation>Z dynamic focus</translation>
    </message>
    <message>
        <source>Z轴补偿</source>
        <translation>Z compensation</translation>
    </message>
    <message>
        <source>最小值(中心点):</source>
        <translation>Minimum (centre):</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>最大值:</source>
        <translation>Maximum:</translation>
    </message>
    <message>
        <source>同步延时:</source>
        <translation>Sync delay:</translation>
    </message>
    <message>
        <source>us</source>
        <translation>us</translation>
    </message>
    <message>
        <source>标刻参数</source>
        <translation>Marking</translation>
    </message>
    <message>
        <source>能量:</source>
        <translation>Power:</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>频率:</source>
        <translation>Frequency:</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>kHz</translation>
    </message>
    <message>
        <source>测试矩形边长:</source>
        <translation>Test square side:</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>填充间距:</source>
        <translation>Fill spacing:</translation>
    </message>
    <message>
        <source>速度:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>mm/s</source>
        <translation>mm/s</translation>
    </message>
    <message>
        <source>补偿值:</source>
        <translation>Compensation:</translation>
    </message>
    <message>
        <source>计算初始值</source>
        <translation>Initial values</translation>
    </message>
    <message>
        <source>增量修改</source>
        <translation>Increment</translation>
    </message>
    <message>
        <source>增量:</source>
        <translation>Increment:</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>测试选择点</source>
        <translation>Test selected</translation>
    </message>
    <message>
        <source>测试所有</source>
        <translation>Test all</translation>
    </message>
    <message>
        <source>测试中心点</source>
        <translation>Test centre</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>同步修改四个轴的数据</source>
        <translation>Edit all four profiles</translation>
    </message>
    <message>
        <source>使用校正网格数据</source>
        <translation>Use the grid data</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ZeroingDialog</name>
    <message>
        <source>回零中...</source>
        <translation>Homing...</translation>
    </message>
    <message>
        <source>停止回零</source>
        <translation>Stop homing</translation>
    </message>
</context>
<context>
    <name>feedingDialog</name>
    <message>
        <source>平台参数</source>
        <translation>Platform points</translation>
    </message>
    <message>
        <source>Y1轴加工起点坐标</source>
        <translation>Y1 start point</translation>
    </message>
    <message>
        <source>Y2轴加工起点坐标</source>
        <translation>Y2 start point</translation>
    </message>
    <message>
        <source>Y1 Z轴原点坐标</source>
        <translation>Y1 Z origins</translation>
    </message>
    <message>
        <source>Y2 Z轴原点坐标</source>
        <translation>Y2 Z origins</translation>
    </message>
    <message>
        <source>上料坐标</source>
        <translation>Loading points</translation>
    </message>
    <message>
        <source>下料坐标</source>
        <translation>Unloading points</translation>
    </message>
    <message>
        <source>平台一砸角坐标</source>
        <translation>Platform 1 corner break</translation>
    </message>
    <message>
        <source>平台二砸角坐标</source>
        <translation>Platform 2 corner break</translation>
    </message>
    <message>
        <source>NG料坐标</source>
        <translation>NG point</translation>
    </message>
    <message>
        <source>抓靶异常点</source>
        <translation>Capture error points</translation>
    </message>
    <message>
        <source>平台一废料坐标</source>
        <translation>Platform 1 scrap points</translation>
    </message>
    <message>
        <source>平台二废料坐标</source>
        <translation>Platform 2 scrap points</translation>
    </message>
    <message>
        <source>平台一NG料坐标</source>
        <translation>Platform 1 NG points</translation>
    </message>
    <message>
        <source>平台二NG料坐标</source>
        <translation>Platform 2 NG points</translation>
    </message>
    <message>
        <source>清洁</source>
        <translation>Cleaning</translation>
    </message>
    <message>
        <source>Y1起点</source>
        <translation>Y1 start</translation>
    </message>
    <message>
        <source>Y1终点</source>
        <translation>Y1 end</translation>
    </message>
    <message>
        <source>Y2起点</source>
        <translation>Y2 start</translation>
    </message>
    <message>
        <source>Y2终点</source>
        <translation>Y2 end</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>清洁参数</source>
        <translation>Cleaning settings</translation>
    </message>
    <message>
        <source>清洁速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>mm/s</source>
        <translation>mm/s</translation>
    </message>
    <message>
        <source>清洁次数</source>
        <translation>Passes</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
