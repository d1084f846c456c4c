<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>关于</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>卡一版本:</source>
        <translation>卡一版本:</translation>
    </message>
    <message>
        <source>卡二版本:</source>
        <translation>卡二版本:</translation>
    </message>
</context>
<context>
    <name>AdminDoalog</name>
    <message>
        <source>登录</source>
        <translation>登入</translation>
    </message>
    <message>
        <source>密码输入错误！</source>
        <translation>密碼輸入錯誤！</translation>
    </message>
    <message>
        <source>用户密码修改成功，请重新登录！</source>
        <translation>使用者密碼修改成功，請重新登入！</translation>
    </message>
    <message>
        <source>不能修改用户密码！</source>
        <translation>不能修改使用者密碼！</translation>
    </message>
    <message>
        <source>用户名:</source>
        <translation>使用者名稱:</translation>
    </message>
    <message>
        <source>管理员</source>
        <translation>管理員</translation>
    </message>
    <message>
        <source>技术员</source>
        <translation>技術員</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>操作員</translation>
    </message>
    <message>
        <source>密码:</source>
        <translation>密碼:</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>請輸入密碼</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>新密码:</source>
        <translation>新密碼:</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>修改密碼</translation>
    </message>
    <message>
        <source>确认新密码:</source>
        <translation>確認新密碼:</translation>
    </message>
</context>
<context>
    <name>ArrayProcessingDialog</name>
    <message>
        <source>阵列加工设置</source>
        <translation>陣列加工設定</translation>
    </message>
    <message>
        <source>阵列距离(mm)</source>
        <translation>陣列距離(mm)</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>數量</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
</context>
<context>
    <name>AutoGalvoCaliDialog</name>
    <message>
        <source>自动振镜校正</source>
        <translation>自動振鏡校正</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>序號</translation>
    </message>
    <message>
        <source>理论坐标</source>
        <translation>理論座標</translation>
    </message>
    <message>
        <source>实际坐标</source>
        <translation>實際座標</translation>
    </message>
    <message>
        <source>偏移量</source>
        <translation>偏移量</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>參數</translation>
    </message>
    <message>
        <source>校正点数:</source>
        <translation>校正點數:</translation>
    </message>
    <message>
        <source>最大偏差:</source>
        <translation>最大偏差:</translation>
    </message>
    <message>
        <source>跳过出光</source>
        <translation>跳過出光</translation>
    </message>
    <message>
        <source>开始校正</source>
        <translation>開始校正</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>移到选中项</source>
        <translation>移到選中項</translation>
    </message>
    <message>
        <source>识别</source>
        <translation>識別</translation>
    </message>
    <message>
        <source>生成校正文件</source>
        <translation>生成校正檔案</translation>
    </message>
    <message>
        <source>应用校正文件</source>
        <translation>套用校正檔案</translation>
    </message>
    <message>
        <source>选择文件夹</source>
        <translation>選擇資料夾</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>相机</source>
        <translation>相機</translation>
    </message>
</context>
<context>
    <name>BuildModel</name>
    <message>
        <source>重置</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>构建</source>
        <translation>構建</translation>
    </message>
    <message>
        <source>定位点</source>
        <translation>定位點</translation>
    </message>
    <message>
        <source>参照点</source>
        <translation>參照點</translation>
    </message>
    <message>
        <source>低</source>
        <translation>低</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>高</source>
        <translation>高</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>全不选</source>
        <translation>全不選</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>创建模型</source>
        <translation>建立模型</translation>
    </message>
    <message>
        <source>没有轮廓!</source>
        <translation>沒有輪廓!</translation>
    </message>
    <message>
        <source>没有轮廓或没有选中!</source>
        <translation>沒有輪廓或沒有選中!</translation>
    </message>
    <message>
        <source>至少保留一条轮廓!</source>
        <translation>至少保留一條輪廓!</translation>
    </message>
    <message>
        <source>是否启用辅助定位</source>
        <translation>是否啟用輔助定位</translation>
    </message>
    <message>
        <source>定位失败!</source>
        <translation>定位失敗!</translation>
    </message>
    <message>
        <source>No Contours!</source>
        <translation>沒有輪廓!</translation>
    </message>
    <message>
        <source>模型名称只能是文件名</source>
        <translation>模型名稱只能是檔名</translation>
    </message>
</context>
<context>
    <name>CDahengGalaxy</name>
    <message>
        <source>加载大恒相机库失败</source>
        <translation>載入大恆相機庫失敗</translation>
    </message>
    <message>
        <source>大恒相机库初始化失败：%1</source>
        <translation>大恆相機庫初始化失敗：%1</translation>
    </message>
    <message>
        <source>大恒相机库释放失败：%1</source>
        <translation>大恆相機庫釋放失敗：%1</translation>
    </message>
    <message>
        <source>相机[%1]没有数据流，不能取图</source>
        <translation>相機[%1]沒有資料流，不能取圖</translation>
    </message>
    <message>
        <source>相机[%1]不可用：%2</source>
        <translation>相機[%1]不可用：%2</translation>
    </message>
    <message>
        <source>相机[%1]释放出错：%2</source>
        <translation>相機[%1]釋放出錯：%2</translation>
    </message>
</context>
<context>
    <name>CFlyScan2DMgr</name>
    <message>
        <source>Failed to initiate 2D Fly cutting</source>
        <translation>二維飛行切割初始化失敗</translation>
    </message>
    <message>
        <source>Layer:%1 Data preparation successful</source>
        <translation>圖層:%1 資料準備成功</translation>
    </message>
    <message>
        <source>Data planning failed, please check the parameters</source>
        <translation>資料規劃失敗，請檢查參數</translation>
    </message>
</context>
<context>
    <name>CardConfigDialog</name>
    <message>
        <source>多卡配置</source>
        <translation>多卡配置</translation>
    </message>
    <message>
        <source>加工模式</source>
        <translation>加工模式</translation>
    </message>
    <message>
        <source>振镜</source>
        <translation>振鏡</translation>
    </message>
    <message>
        <source>电机 + 振镜</source>
        <translation>電機 + 振鏡</translation>
    </message>
    <message>
        <source>路径画圆</source>
        <translation>路徑畫圓</translation>
    </message>
    <message>
        <source>单卡</source>
        <translation>單卡</translation>
    </message>
    <message>
        <source>多卡</source>
        <translation>多卡</translation>
    </message>
    <message>
        <source>电机参数设置</source>
        <translation>電機參數設定</translation>
    </message>
    <message>
        <source>平台原点设置</source>
        <translation>平台原點設定</translation>
    </message>
    <message>
        <source>IO状态</source>
        <translation>IO狀態</translation>
    </message>
    <message>
        <source>IO设置</source>
        <translation>IO設定</translation>
    </message>
    <message>
        <source>卡1</source>
        <translation>卡1</translation>
    </message>
    <message>
        <source>卡2</source>
        <translation>卡2</translation>
    </message>
    <message>
        <source>板卡通讯</source>
        <translation>板卡通訊</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>連接</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>未連線</translation>
    </message>
    <message>
        <source>通讯参数</source>
        <translation>通訊參數</translation>
    </message>
    <message>
        <source>通讯端口</source>
        <translation>通訊埠</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>斷開</translation>
    </message>
    <message>
        <source>限位</source>
        <translation>限位</translation>
    </message>
    <message>
        <source>正限位</source>
        <translation>正限位</translation>
    </message>
    <message>
        <source>原点 </source>
        <translation>原點 </translation>
    </message>
    <message>
        <source>负限位</source>
        <translation>負限位</translation>
    </message>
    <message>
        <source>报警 </source>
        <translation>報警 </translation>
    </message>
    <message>
        <source>电机配置</source>
        <translation>電機配置</translation>
    </message>
    <message>
        <source>%1轴</source>
        <translation>%1軸</translation>
    </message>
    <message>
        <source>无</source>
        <translation>無</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>應用</translation>
    </message>
    <message>
        <source>振镜配置</source>
        <translation>振鏡配置</translation>
    </message>
    <message>
        <source>单振镜</source>
        <translation>單振鏡</translation>
    </message>
    <message>
        <source>双振镜</source>
        <translation>雙振鏡</translation>
    </message>
    <message>
        <source>振镜校正</source>
        <translation>振鏡校正</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>傳送</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>已連接</translation>
    </message>
    <message>
        <source>连接丢失</source>
        <translation>連接丟失</translation>
    </message>
    <message>
        <source>自动校正</source>
        <translation>自動校正</translation>
    </message>
</context>
<context>
    <name>CardLink</name>
    <message>
        <source>%1加载失败：%2</source>
        <translation>%1載入失敗：%2</translation>
    </message>
    <message>
        <source>%1加载失败：在以下目录和系统库路径（LD_LIBRARY_PATH）中都没有找到。
%2</source>
        <translation>%1載入失敗：在以下目錄和系統庫路徑（LD_LIBRARY_PATH）中都沒有找到。
%2</translation>
    </message>
</context>
<context>
    <name>Connector</name>
    <message>
        <source>驱动器报警</source>
        <translation>驅動器報警</translation>
    </message>
    <message>
        <source>到达正限位</source>
        <translation>到達正限位</translation>
    </message>
    <message>
        <source>到达负限位</source>
        <translation>到達負限位</translation>
    </message>
</context>
<context>
    <name>CraftDockedDialog</name>
    <message>
        <source>左上</source>
        <translation>左上</translation>
    </message>
    <message>
        <source>上</source>
        <translation>上</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>右上</translation>
    </message>
    <message>
        <source>左</source>
        <translation>左</translation>
    </message>
    <message>
        <source>中</source>
        <translation>中</translation>
    </message>
    <message>
        <source>右</source>
        <translation>右</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>左下</translation>
    </message>
    <message>
        <source>下</source>
        <translation>下</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>右下</translation>
    </message>
    <message>
        <source>停靠</source>
        <translation>停靠</translation>
    </message>
    <message>
        <source>要使用绝对位置请在目标点右键</source>
        <translation>要使用絕對位置請在目標點右鍵</translation>
    </message>
    <message>
        <source>相对位置</source>
        <translation>相對位置</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>CrashHandler</name>
    <message>
        <source>错误提示</source>
        <translation>錯誤提示</translation>
    </message>
    <message>
        <source>当前程序遇到异常.
  异常文件:%1</source>
        <translation>目前程式遇到異常.
  異常檔案:%1</translation>
    </message>
</context>
<context>
    <name>CutBeforeDialog</name>
    <message>
        <source>设置已加工</source>
        <translation>設定已加工</translation>
    </message>
    <message>
        <source>已加工数量</source>
        <translation>已加工數量</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>CutRangeDialog</name>
    <message>
        <source>平台范围</source>
        <translation>平臺範圍</translation>
    </message>
    <message>
        <source>切割范围</source>
        <translation>切割範圍</translation>
    </message>
    <message>
        <source>左</source>
        <translation>左</translation>
    </message>
    <message>
        <source>右</source>
        <translation>右</translation>
    </message>
    <message>
        <source>上</source>
        <translation>上</translation>
    </message>
    <message>
        <source>下</source>
        <translation>下</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>目前</translation>
    </message>
    <message>
        <source>上下料位置</source>
        <translation>上下料位置</translation>
    </message>
    <message>
        <source>到上料位</source>
        <translation>到上料位</translation>
    </message>
    <message>
        <source>到下料位</source>
        <translation>到下料位</translation>
    </message>
    <message>
        <source>定位点</source>
        <translation>定位點</translation>
    </message>
    <message>
        <source>到定位点</source>
        <translation>到定位點</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
</context>
<context>
    <name>CuttingThreadContorls</name>
    <message>
        <source>平台移动未到位,停止加工!</source>
        <translation>平台移動未到位,停止加工!</translation>
    </message>
    <message>
        <source>没有加工数据,不允许加工!!</source>
        <translation>沒有加工資料,不允許加工!!</translation>
    </message>
    <message>
        <source>超出切割范围,不允许加工!</source>
        <translation>超出切割範圍,不允許加工!</translation>
    </message>
    <message>
        <source>钻孔失败,停止加工!</source>
        <translation>鑽孔失敗,停止加工!</translation>
    </message>
    <message>
        <source>加工未完成, 未加工的阵列单元: %1</source>
        <translation>加工未完成, 未加工的陣列單元: %1</translation>
    </message>
    <message>
        <source>加工完成: %1 个图形, 用时 %2</source>
        <translation>加工完成: %1 個圖形, 用時 %2</translation>
    </message>
    <message>
        <source>没有电机配置为%1轴, 平台不能移动, 停止加工!</source>
        <translation>沒有電機配置為%1軸, 平台不能移動, 停止加工!</translation>
    </message>
    <message>
        <source>平台移动失败,停止加工!</source>
        <translation>平台移動失敗,停止加工!</translation>
    </message>
    <message>
        <source>图纸中没有图形。</source>
        <translation>圖紙中沒有圖形。</translation>
    </message>
    <message>
        <source>笔号0的图形不加工 (笔号0不参与加工, 请给图形选另一个笔号)。</source>
        <translation>筆號0的圖形不加工 (筆號0不參與加工, 請給圖形選另一個筆號)。</translation>
    </message>
    <message>
        <source>笔号%1未勾选“该层是否加工” (工艺, 钻孔参数设置)。</source>
        <translation>筆號%1未勾選“該層是否加工” (工藝, 鑽孔參數設定)。</translation>
    </message>
    <message>
        <source>笔号%1: 已勾选“选择加工”, 但没有选中的图形。</source>
        <translation>筆號%1: 已勾選“選擇加工”, 但沒有選中的圖形。</translation>
    </message>
    <message>
        <source>(%1,%2): 图形 X %3 至 %4, Y %5 至 %6 超出切割范围 X %7 至 %8, Y %9 至 %10</source>
        <translation>(%1,%2): 圖形 X %3 至 %4, Y %5 至 %6 超出切割範圍 X %7 至 %8, Y %9 至 %10</translation>
    </message>
    <message>
        <source>(%1,%2): 抓靶失败</source>
        <translation>(%1,%2): 抓靶失敗</translation>
    </message>
    <message>
        <source>板卡%1连接丢失(无应答), 加工失败!</source>
        <translation>板卡%1連接丟失(無應答), 加工失敗!</translation>
    </message>
    <message>
        <source>加工已停止: 已加工 %1 个图形, 用时 %2</source>
        <translation>加工已停止: 已加工 %1 個圖形, 用時 %2</translation>
    </message>
</context>
<context>
    <name>DatumSettingDialog</name>
    <message>
        <source>位置坐标基准</source>
        <translation>位置座標基準</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>DeviationSetting</name>
    <message>
        <source>偏位设定</source>
        <translation>偏位設定</translation>
    </message>
    <message>
        <source>Y1工位</source>
        <translation>Y1工位</translation>
    </message>
    <message>
        <source>Y2工位</source>
        <translation>Y2工位</translation>
    </message>
    <message>
        <source> X偏位</source>
        <translation> X偏位</translation>
    </message>
    <message>
        <source>Y偏位</source>
        <translation>Y偏位</translation>
    </message>
    <message>
        <source>旋转角</source>
        <translation>旋轉角</translation>
    </message>
    <message>
        <source>头</source>
        <translation>頭</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>DrawCodeDialog</name>
    <message>
        <source>条码</source>
        <translation>條碼</translation>
    </message>
    <message>
        <source>内容 :</source>
        <translation>內容 :</translation>
    </message>
    <message>
        <source>字体 :</source>
        <translation>類型 :</translation>
    </message>
    <message>
        <source>宽度:</source>
        <translation>寬度:</translation>
    </message>
    <message>
        <source>长度:</source>
        <translation>長度:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>DrawHatchDialog</name>
    <message>
        <source>填充</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>单向填充</source>
        <translation>單向填充</translation>
    </message>
    <message>
        <source>双向填充</source>
        <translation>雙向填充</translation>
    </message>
    <message>
        <source>弓形填充</source>
        <translation>弓形填充</translation>
    </message>
    <message>
        <source>回形填充</source>
        <translation>回形填充</translation>
    </message>
    <message>
        <source>螺旋线填充</source>
        <translation>螺旋線填充</translation>
    </message>
    <message>
        <source>使能轮廓</source>
        <translation>啟用輪廓</translation>
    </message>
    <message>
        <source>轮廓优先</source>
        <translation>輪廓優先</translation>
    </message>
    <message>
        <source>螺旋填充方向</source>
        <translation>螺旋填充方向</translation>
    </message>
    <message>
        <source>由外向内</source>
        <translation>由外向內</translation>
    </message>
    <message>
        <source>由内向外</source>
        <translation>由內向外</translation>
    </message>
    <message>
        <source>向内再向外</source>
        <translation>向內再向外</translation>
    </message>
    <message>
        <source>向外再向内</source>
        <translation>向外再向內</translation>
    </message>
    <message>
        <source>独立图形填充</source>
        <translation>獨立圖形填充</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>啟用</translation>
    </message>
    <message>
        <source>角度:</source>
        <translation>角度:</translation>
    </message>
    <message>
        <source>度</source>
        <translation>度</translation>
    </message>
    <message>
        <source>线间距:</source>
        <translation>線間距:</translation>
    </message>
    <message>
        <source>毫米</source>
        <translation>毫米</translation>
    </message>
    <message>
        <source>圈数:</source>
        <translation>圈數:</translation>
    </message>
    <message>
        <source>圈</source>
        <translation>圈</translation>
    </message>
    <message>
        <source>删除填充</source>
        <translation>刪除填充</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>完成填充</source>
        <translation>完成填充</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>DrawTextDialog</name>
    <message>
        <source>添加文字</source>
        <translation>新增文字</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>左下</translation>
    </message>
    <message>
        <source>中下</source>
        <translation>中下</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>右下</translation>
    </message>
    <message>
        <source>左中</source>
        <translation>左中</translation>
    </message>
    <message>
        <source>中心</source>
        <translation>中心</translation>
    </message>
    <message>
        <source>右中</source>
        <translation>右中</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>左上</translation>
    </message>
    <message>
        <source>中上</source>
        <translation>中上</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>右上</translation>
    </message>
    <message>
        <source>内容 :</source>
        <translation>內容 :</translation>
    </message>
    <message>
        <source>字体 :</source>
        <translation>字體 :</translation>
    </message>
    <message>
        <source>高度(mm):</source>
        <translation>高度(mm):</translation>
    </message>
    <message>
        <source>对齐:</source>
        <translation>對齊:</translation>
    </message>
    <message>
        <source>字间距:</source>
        <translation>字間距:</translation>
    </message>
    <message>
        <source>预览:</source>
        <translation>預覽:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>DrillOneEntThread</name>
    <message>
        <source>图层%1 振镜头%2 第%3步: %4</source>
        <translation>圖層%1 振鏡頭%2 第%3步: %4</translation>
    </message>
    <message>
        <source>频率须大于0</source>
        <translation>頻率須大於0</translation>
    </message>
    <message>
        <source>Z轴速度须大于0</source>
        <translation>Z軸速度須大於0</translation>
    </message>
    <message>
        <source>速度须大于0</source>
        <translation>速度須大於0</translation>
    </message>
    <message>
        <source>图形长度须大于0</source>
        <translation>圖形長度須大於0</translation>
    </message>
</context>
<context>
    <name>DrillParameter</name>
    <message>
        <source>钻孔参数</source>
        <translation>鑽孔參數</translation>
    </message>
    <message>
        <source>笔号</source>
        <translation>筆號</translation>
    </message>
    <message>
        <source>振镜头1</source>
        <translation>振鏡頭1</translation>
    </message>
    <message>
        <source>振镜头2</source>
        <translation>振鏡頭2</translation>
    </message>
    <message>
        <source>振镜头3</source>
        <translation>振鏡頭3</translation>
    </message>
    <message>
        <source>振镜头4</source>
        <translation>振鏡頭4</translation>
    </message>
    <message>
        <source>该层是否加工</source>
        <translation>該層是否加工</translation>
    </message>
    <message>
        <source>加工模式:</source>
        <translation>加工模式:</translation>
    </message>
    <message>
        <source>振镜</source>
        <translation>振鏡</translation>
    </message>
    <message>
        <source>大幅面</source>
        <translation>大幅面</translation>
    </message>
    <message>
        <source>二维飞行</source>
        <translation>二維飛行</translation>
    </message>
    <message>
        <source>启用沉孔</source>
        <translation>啟用沉孔</translation>
    </message>
    <message>
        <source>加工参数</source>
        <translation>加工參數</translation>
    </message>
    <message>
        <source>速度(mm/s):</source>
        <translation>速度(mm/s):</translation>
    </message>
    <message>
        <source>功率(%):</source>
        <translation>功率(%):</translation>
    </message>
    <message>
        <source>频率(KHz):</source>
        <translation>頻率(KHz):</translation>
    </message>
    <message>
        <source>脉冲宽度(ns):</source>
        <translation>脈衝寬度(ns):</translation>
    </message>
    <message>
        <source>跳转速度(mm/s):</source>
        <translation>跳轉速度(mm/s):</translation>
    </message>
    <message>
        <source>跳转延时(us):</source>
        <translation>跳轉延時(us):</translation>
    </message>
    <message>
        <source>开光延时(us):</source>
        <translation>開光延時(us):</translation>
    </message>
    <message>
        <source>关光延时(us):</source>
        <translation>關光延時(us):</translation>
    </message>
    <message>
        <source>拐角延时(us):</source>
        <translation>拐角延時(us):</translation>
    </message>
    <message>
        <source>结束延时(us):</source>
        <translation>結束延時(us):</translation>
    </message>
    <message>
        <source>飞行参数</source>
        <translation>飛行參數</translation>
    </message>
    <message>
        <source>Z轴参数</source>
        <translation>Z軸參數</translation>
    </message>
    <message>
        <source>起始位置(mm):</source>
        <translation>起始位置(mm):</translation>
    </message>
    <message>
        <source>层数:</source>
        <translation>層數:</translation>
    </message>
    <message>
        <source>进给高度(mm):</source>
        <translation>進給高度(mm):</translation>
    </message>
    <message>
        <source>玻璃厚度(mm):</source>
        <translation>玻璃厚度(mm):</translation>
    </message>
    <message>
        <source>大幅面参数</source>
        <translation>大幅面參數</translation>
    </message>
    <message>
        <source>加工速度(mm/s):</source>
        <translation>加工速度(mm/s):</translation>
    </message>
    <message>
        <source>线宽(mm):</source>
        <translation>線寬(mm):</translation>
    </message>
    <message>
        <source>加速度(mm/s^2):</source>
        <translation>加速度(mm/s^2):</translation>
    </message>
    <message>
        <source>沉孔参数</source>
        <translation>沉孔參數</translation>
    </message>
    <message>
        <source>层一直径:</source>
        <translation>層一直徑:</translation>
    </message>
    <message>
        <source>层一层高:</source>
        <translation>層一層高:</translation>
    </message>
    <message>
        <source>层二层高:</source>
        <translation>層二層高:</translation>
    </message>
    <message>
        <source>层二直径:</source>
        <translation>層二直徑:</translation>
    </message>
    <message>
        <source>参数验证</source>
        <translation>參數驗證</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>“保存”把参数存入本机的设置, 下次启动仍在。图纸的参数在保存图纸时 (文件 › 另存为...) 存入图纸旁的 .ini 文件, 打开图纸时读回, 取代本机的参数。</source>
        <translation>“儲存”把參數存入本機的設定, 下次啟動仍在。圖紙的參數在儲存圖紙時 (檔案 › 另存新檔...) 存入圖紙旁的 .ini 檔案, 開啟圖紙時讀回, 取代本機的參數。</translation>
    </message>
</context>
<context>
    <name>EditCurseChart</name>
    <message>
        <source>工艺</source>
        <translation>工藝</translation>
    </message>
    <message>
        <source>速度-功率/频率 图表(</source>
        <translation>速度-功率/頻率 圖表(</translation>
    </message>
    <message>
        <source>点)</source>
        <translation>點)</translation>
    </message>
    <message>
        <source>速度/功率</source>
        <translation>速度/功率</translation>
    </message>
    <message>
        <source>速度/频率</source>
        <translation>速度/頻率</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>绝对值显示</source>
        <translation>絕對值顯示</translation>
    </message>
    <message>
        <source>平滑方式</source>
        <translation>平滑方式</translation>
    </message>
    <message>
        <source>分段</source>
        <translation>分段</translation>
    </message>
    <message>
        <source>线性</source>
        <translation>線性</translation>
    </message>
    <message>
        <source>平滑</source>
        <translation>平滑</translation>
    </message>
    <message>
        <source>双击删除或添加</source>
        <translation>雙擊刪除或新增</translation>
    </message>
    <message>
        <source>保存到文件</source>
        <translation>儲存到檔案</translation>
    </message>
    <message>
        <source>从文件读取</source>
        <translation>從檔案讀取</translation>
    </message>
    <message>
        <source>复制到</source>
        <translation>複製到</translation>
    </message>
    <message>
        <source>功率</source>
        <translation>功率</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>頻率</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>EditMirrorDialog</name>
    <message>
        <source>镜像</source>
        <translation>鏡像</translation>
    </message>
    <message>
        <source>水平</source>
        <translation>水平</translation>
    </message>
    <message>
        <source>垂直</source>
        <translation>垂直</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>EditRegularArray</name>
    <message>
        <source>阵列</source>
        <translation>陣列</translation>
    </message>
    <message>
        <source>行数</source>
        <translation>列數</translation>
    </message>
    <message>
        <source>行距</source>
        <translation>列距</translation>
    </message>
    <message>
        <source>列数</source>
        <translation>行數</translation>
    </message>
    <message>
        <source>列距</source>
        <translation>行距</translation>
    </message>
    <message>
        <source>间距</source>
        <translation>間距</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>偏移</translation>
    </message>
    <message>
        <source>向左</source>
        <translation>向左</translation>
    </message>
    <message>
        <source>向右</source>
        <translation>向右</translation>
    </message>
    <message>
        <source>向上</source>
        <translation>向上</translation>
    </message>
    <message>
        <source>向下</source>
        <translation>向下</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>EditRotationDialog</name>
    <message>
        <source>旋转</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>EditScaleDialog</name>
    <message>
        <source>缩放</source>
        <translation>縮放</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>尺寸</translation>
    </message>
    <message>
        <source>倍数</source>
        <translation>倍數</translation>
    </message>
    <message>
        <source>等比</source>
        <translation>等比</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>EditShearDialog</name>
    <message>
        <source>倾斜</source>
        <translation>傾斜</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>EditTranslateDialog</name>
    <message>
        <source>平移</source>
        <translation>平移</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>偏移</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>座標</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>FileFilters</name>
    <message>
        <source>所有文件</source>
        <translation>所有檔案</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>OVCut文件</source>
        <translation>OVCut檔案</translation>
    </message>
    <message>
        <source>DXF文件</source>
        <translation>DXF檔案</translation>
    </message>
    <message>
        <source>OVCut曲线点文件</source>
        <translation>OVCut曲線點檔案</translation>
    </message>
    <message>
        <source>OVCut工艺库文件</source>
        <translation>OVCut工藝庫檔案</translation>
    </message>
    <message>
        <source>csv文件</source>
        <translation>csv檔案</translation>
    </message>
</context>
<context>
    <name>Fly2DCutDialog</name>
    <message>
        <source>飞行参数Fly</source>
        <translation>飛行參數Fly</translation>
    </message>
</context>
<context>
    <name>Fly2DCutPanel</name>
    <message>
        <source>飞行加工速度:</source>
        <translation>飛行加工速度:</translation>
    </message>
    <message>
        <source>平台最大速度:</source>
        <translation>平臺最大速度:</translation>
    </message>
    <message>
        <source>振镜范围:</source>
        <translation>振鏡範圍:</translation>
    </message>
    <message>
        <source>分区范围:</source>
        <translation>分區範圍:</translation>
    </message>
    <message>
        <source>重复次数:</source>
        <translation>重複次數:</translation>
    </message>
    <message>
        <source>振镜跟随时间:</source>
        <translation>振鏡跟隨時間:</translation>
    </message>
    <message>
        <source>填充间距:</source>
        <translation>填充間距:</translation>
    </message>
    <message>
        <source>填充角度:</source>
        <translation>填充角度:</translation>
    </message>
    <message>
        <source>填充长度:</source>
        <translation>填充長度:</translation>
    </message>
    <message>
        <source>飞行模式:</source>
        <translation>飛行模式:</translation>
    </message>
    <message>
        <source>无限视野模式</source>
        <translation>無限視野模式</translation>
    </message>
    <message>
        <source>智能分块模式</source>
        <translation>智慧分塊模式</translation>
    </message>
    <message>
        <source>路径填充模式</source>
        <translation>路徑填充模式</translation>
    </message>
    <message>
        <source>无限视野模式2</source>
        <translation>無限視野模式2</translation>
    </message>
    <message>
        <source>智能填充模式</source>
        <translation>智慧填充模式</translation>
    </message>
    <message>
        <source>环类填充模式</source>
        <translation>環類填充模式</translation>
    </message>
    <message>
        <source>交叉填充模式</source>
        <translation>交叉填充模式</translation>
    </message>
    <message>
        <source>路径连续画圆</source>
        <translation>路徑連續畫圓</translation>
    </message>
    <message>
        <source>飞行路径</source>
        <translation>飛行路徑</translation>
    </message>
    <message>
        <source>回字</source>
        <translation>回字</translation>
    </message>
    <message>
        <source>弓字</source>
        <translation>弓字</translation>
    </message>
    <message>
        <source>获取数据</source>
        <translation>讀取資料</translation>
    </message>
    <message>
        <source>数据规划</source>
        <translation>資料規劃</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>当前加工模式:</source>
        <translation>當前加工模式:</translation>
    </message>
</context>
<context>
    <name>Fly2DCutPara</name>
    <message>
        <source>保存成功</source>
        <translation>儲存成功</translation>
    </message>
    <message>
        <source>准备加工数据失败</source>
        <translation>準備加工資料失敗</translation>
    </message>
    <message>
        <source>填充间距不能小于或等于0！</source>
        <translation>填充間距不能小於或等於0！</translation>
    </message>
    <message>
        <source>数据为空不能进行数据规划</source>
        <translation>資料為空，不能進行資料規劃</translation>
    </message>
    <message>
        <source>数据规划失败！</source>
        <translation>資料規劃失敗！</translation>
    </message>
</context>
<context>
    <name>FlyCutDialog</name>
    <message>
        <source>飞行距离:</source>
        <translation>飛行距離:</translation>
    </message>
    <message>
        <source>最大加工速度X:</source>
        <translation>最大加工速度X:</translation>
    </message>
    <message>
        <source>最大加工速度Y:</source>
        <translation>最大加工速度Y:</translation>
    </message>
    <message>
        <source>跳转速度X:</source>
        <translation>跳轉速度X:</translation>
    </message>
    <message>
        <source>跳转速度Y:</source>
        <translation>跳轉速度Y:</translation>
    </message>
    <message>
        <source>振镜跟随时间:</source>
        <translation>振鏡跟隨時間:</translation>
    </message>
    <message>
        <source>飞行段钻孔时间余量系数:</source>
        <translation>飛行段鑽孔時間餘量係數:</translation>
    </message>
    <message>
        <source>点动飞行</source>
        <translation>點動飛行</translation>
    </message>
    <message>
        <source>分块移动X优先</source>
        <translation>分塊移動X優先</translation>
    </message>
    <message>
        <source>使用转向计数</source>
        <translation>使用轉向計數</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>输入密码:</source>
        <translation>輸入密碼:</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>請輸入密碼</translation>
    </message>
    <message>
        <source>新访问码:</source>
        <translation>新存取碼:</translation>
    </message>
    <message>
        <source>修改访问码</source>
        <translation>修改存取碼</translation>
    </message>
    <message>
        <source>访问码已修改</source>
        <translation>存取碼已修改</translation>
    </message>
    <message>
        <source>访问码未修改</source>
        <translation>存取碼未修改</translation>
    </message>
</context>
<context>
    <name>FlyCutPara</name>
    <message>
        <source>密码输入错误！请重新输入。</source>
        <translation>密碼輸入錯誤！請重新輸入。</translation>
    </message>
</context>
<context>
    <name>FlyCutParaDialog</name>
    <message>
        <source>飞行参数</source>
        <translation>飛行參數</translation>
    </message>
    <message>
        <source>二维飞行</source>
        <translation>二維飛行</translation>
    </message>
    <message>
        <source>启用平台飞行功能</source>
        <translation>啟用平臺飛行功能</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
</context>
<context>
    <name>GalvoCali2Dialog</name>
    <message>
        <source>振镜校正1</source>
        <translation>振鏡校正1</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>试刻...</source>
        <translation>試刻...</translation>
    </message>
    <message>
        <source>试刻</source>
        <translation>試刻</translation>
    </message>
    <message>
        <source>停止...</source>
        <translation>停止...</translation>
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
        <translation>標刻範圍:</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>使用参数:</source>
        <translation>使用參數:</translation>
    </message>
    <message>
        <source>振镜1</source>
        <translation>振鏡1</translation>
    </message>
    <message>
        <source>振镜2</source>
        <translation>振鏡2</translation>
    </message>
    <message>
        <source>振镜3</source>
        <translation>振鏡3</translation>
    </message>
    <message>
        <source>振镜4</source>
        <translation>振鏡4</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>调整校正文件...</source>
        <translation>調整校正檔案...</translation>
    </message>
    <message>
        <source>细分比例</source>
        <translation>細分比例</translation>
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
        <translation>座標</translation>
    </message>
    <message>
        <source>偏移X:</source>
        <translation>偏移X:</translation>
    </message>
    <message>
        <source>旋转:</source>
        <translation>旋轉:</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>偏移Y:</source>
        <translation>偏移Y:</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>X轴反向</source>
        <translation>X軸反向</translation>
    </message>
    <message>
        <source>XY轴互换</source>
        <translation>XY軸互換</translation>
    </message>
    <message>
        <source>Y轴反向</source>
        <translation>Y軸反向</translation>
    </message>
    <message>
        <source>方向测试</source>
        <translation>方向測試</translation>
    </message>
    <message>
        <source>校正</source>
        <translation>校正</translation>
    </message>
    <message>
        <source>进阶</source>
        <translation>進階</translation>
    </message>
    <message>
        <source>焦距(5~5000):</source>
        <translation>焦距(5~5000):</translation>
    </message>
    <message>
        <source>比例系数(0.5～1.5)</source>
        <translation>比例係數(0.5～1.5)</translation>
    </message>
    <message>
        <source>畸变系数(-5.0～5.0)</source>
        <translation>畸變係數(-5.0～5.0)</translation>
    </message>
    <message>
        <source>梯形系数(-0.1～0.1)</source>
        <translation>梯形係數(-0.1～0.1)</translation>
    </message>
    <message>
        <source>试刻参数</source>
        <translation>試刻參數</translation>
    </message>
    <message>
        <source>速度:</source>
        <translation>速度:</translation>
    </message>
    <message>
        <source>mm/s</source>
        <translation>mm/s</translation>
    </message>
    <message>
        <source>频率:</source>
        <translation>頻率:</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>kHz</translation>
    </message>
    <message>
        <source>能量:</source>
        <translation>能量:</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>开光延时:</source>
        <translation>開光延時:</translation>
    </message>
    <message>
        <source>us</source>
        <translation>us</translation>
    </message>
    <message>
        <source>关光延时:</source>
        <translation>關光延時:</translation>
    </message>
    <message>
        <source>启用畸变试刻</source>
        <translation>啟用畸變試刻</translation>
    </message>
    <message>
        <source>形状:</source>
        <translation>形狀:</translation>
    </message>
    <message>
        <source>圆形</source>
        <translation>圓形</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>十字</source>
        <translation>十字</translation>
    </message>
    <message>
        <source>直径:</source>
        <translation>直徑:</translation>
    </message>
    <message>
        <source>次数:</source>
        <translation>次數:</translation>
    </message>
    <message>
        <source>跳转延时:</source>
        <translation>跳轉延時:</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>缩放比例计算</source>
        <translation>縮放比例計算</translation>
    </message>
    <message>
        <source>增加/删除</source>
        <translation>增加/刪除</translation>
    </message>
    <message>
        <source>工作范围:</source>
        <translation>工作範圍:</translation>
    </message>
    <message>
        <source>实际长度:</source>
        <translation>實際長度:</translation>
    </message>
    <message>
        <source>增加参数:</source>
        <translation>增加參數:</translation>
    </message>
    <message>
        <source>删除参数:</source>
        <translation>刪除參數:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>GalvoCaliDialog</name>
    <message>
        <source>调整校正文件</source>
        <translation>調整校正檔案</translation>
    </message>
    <message>
        <source>自动寻焦</source>
        <translation>自動尋焦</translation>
    </message>
    <message>
        <source>测试线数:</source>
        <translation>測試線數:</translation>
    </message>
    <message>
        <source>图形间距:</source>
        <translation>圖形間距:</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>焦点起始:</source>
        <translation>焦點起始:</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>讀取</translation>
    </message>
    <message>
        <source>焦点终点:</source>
        <translation>焦點終點:</translation>
    </message>
    <message>
        <source>步长:</source>
        <translation>步長:</translation>
    </message>
    <message>
        <source>计算步长</source>
        <translation>計算步長</translation>
    </message>
    <message>
        <source>焦点位置</source>
        <translation>焦點位置</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>執行</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>GalvoSplitBlock</name>
    <message>
        <source>振镜块宽度: </source>
        <translation>振鏡塊寬度: </translation>
    </message>
    <message>
        <source>振镜块高度: </source>
        <translation>振鏡塊高度: </translation>
    </message>
    <message>
        <source>块与块重叠: </source>
        <translation>塊與塊重疊: </translation>
    </message>
    <message>
        <source>顶端空白: </source>
        <translation>頂端空白: </translation>
    </message>
    <message>
        <source>底部空白: </source>
        <translation>底部空白: </translation>
    </message>
    <message>
        <source>左边空白: </source>
        <translation>左邊空白: </translation>
    </message>
    <message>
        <source>右边空白: </source>
        <translation>右邊空白: </translation>
    </message>
    <message>
        <source>左右余量: </source>
        <translation>左右餘量: </translation>
    </message>
    <message>
        <source>上下余量: </source>
        <translation>上下餘量: </translation>
    </message>
    <message>
        <source>调整总外框使数据居中</source>
        <translation>調整總外框使資料置中</translation>
    </message>
    <message>
        <source>切割路径优化</source>
        <translation>切割路徑最佳化</translation>
    </message>
    <message>
        <source>分块后检查错误</source>
        <translation>分塊後檢查錯誤</translation>
    </message>
    <message>
        <source>分块前拆分重线</source>
        <translation>分塊前拆分重線</translation>
    </message>
    <message>
        <source>智能分块</source>
        <translation>智慧分塊</translation>
    </message>
    <message>
        <source>尽量规避拼接(以下默认为最大允许的余量，用户可根据情况使用较小的值)</source>
        <translation>盡量規避拼接(以下預設為最大允許的餘量，使用者可依情況使用較小的值)</translation>
    </message>
    <message>
        <source>振镜分块</source>
        <translation>振鏡分塊</translation>
    </message>
    <message>
        <source>振镜参数</source>
        <translation>振鏡參數</translation>
    </message>
    <message>
        <source>高级参数设置</source>
        <translation>進階參數設定</translation>
    </message>
    <message>
        <source>切割顺序</source>
        <translation>切割順序</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>預設</translation>
    </message>
    <message>
        <source>左下到右</source>
        <translation>左下到右</translation>
    </message>
    <message>
        <source>左下到上</source>
        <translation>左下到上</translation>
    </message>
    <message>
        <source>左下到下</source>
        <translation>左下到下</translation>
    </message>
    <message>
        <source>右下到左</source>
        <translation>右下到左</translation>
    </message>
    <message>
        <source>右下到上</source>
        <translation>右下到上</translation>
    </message>
    <message>
        <source>右下到下</source>
        <translation>右下到下</translation>
    </message>
    <message>
        <source>规则图形自动计算分块参数</source>
        <translation>規則圖形自動計算分塊參數</translation>
    </message>
    <message>
        <source>1. 选择一个规则图形</source>
        <translation>1. 選擇一個規則圖形</translation>
    </message>
    <message>
        <source>2. 获取图形的宽和高</source>
        <translation>2. 取得圖形的寬和高</translation>
    </message>
    <message>
        <source>3. 计算分块参数</source>
        <translation>3. 計算分塊參數</translation>
    </message>
    <message>
        <source>4. 确认后分块</source>
        <translation>4. 確認後分塊</translation>
    </message>
    <message>
        <source>宽度: </source>
        <translation>寬度: </translation>
    </message>
    <message>
        <source>获取宽高</source>
        <translation>取得寬高</translation>
    </message>
    <message>
        <source>高度: </source>
        <translation>高度: </translation>
    </message>
    <message>
        <source>计算分块参数</source>
        <translation>計算分塊參數</translation>
    </message>
    <message>
        <source>自动优化分块大小</source>
        <translation>自動最佳化分塊大小</translation>
    </message>
    <message>
        <source>撤销分块</source>
        <translation>撤銷分塊</translation>
    </message>
    <message>
        <source>分块</source>
        <translation>分塊</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>IOListen</name>
    <message>
        <source>该端口接收到信号，启动急停.</source>
        <translation>該埠接收到訊號，啟動急停.</translation>
    </message>
    <message>
        <source>Port Receives Signal, enable stop.</source>
        <translation>該埠接收到訊號，啟動急停.</translation>
    </message>
</context>
<context>
    <name>ImageSettingDialog</name>
    <message>
        <source>位图</source>
        <translation>點陣圖</translation>
    </message>
    <message>
        <source>反转</source>
        <translation>反轉</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>灰階</translation>
    </message>
    <message>
        <source>X镜像</source>
        <translation>X鏡像</translation>
    </message>
    <message>
        <source>Y镜像</source>
        <translation>Y鏡像</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>對比度</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ImageSettingDialog2</name>
    <message>
        <source>位图</source>
        <translation>點陣圖</translation>
    </message>
    <message>
        <source>Y向扫描</source>
        <translation>Y向掃描</translation>
    </message>
    <message>
        <source>位图扫描行增量</source>
        <translation>點陣圖掃描行增量</translation>
    </message>
    <message>
        <source>不标刻低灰度的点</source>
        <translation>不雕刻低灰階的點</translation>
    </message>
    <message>
        <source>点隔行错位</source>
        <translation>點隔行錯位</translation>
    </message>
    <message>
        <source>优化模式</source>
        <translation>最佳化模式</translation>
    </message>
    <message>
        <source>双向偏移:</source>
        <translation>雙向偏移:</translation>
    </message>
    <message>
        <source>加速距离:</source>
        <translation>加速距離:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>JOGMotionDialog</name>
    <message>
        <source>JOG运动控制</source>
        <translation>JOG運動控制</translation>
    </message>
</context>
<context>
    <name>JOGMotionMultiDialog</name>
    <message>
        <source>JOG运动控制</source>
        <translation>JOG運動控制</translation>
    </message>
    <message>
        <source>正限位</source>
        <translation>正極限</translation>
    </message>
    <message>
        <source>原点</source>
        <translation>原點</translation>
    </message>
    <message>
        <source>负限位</source>
        <translation>負極限</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>警報</translation>
    </message>
    <message>
        <source>电机</source>
        <translation>馬達</translation>
    </message>
    <message>
        <source>负向</source>
        <translation>負向</translation>
    </message>
    <message>
        <source>正向</source>
        <translation>正向</translation>
    </message>
    <message>
        <source>电机使能</source>
        <translation>馬達致能</translation>
    </message>
    <message>
        <source>停止回零</source>
        <translation>停止回原點</translation>
    </message>
    <message>
        <source>坐标清零</source>
        <translation>座標歸零</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>回原點</translation>
    </message>
    <message>
        <source>设置零点</source>
        <translation>設定零點</translation>
    </message>
</context>
<context>
    <name>KActionDispatch</name>
    <message>
        <source>删除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>要关闭程序吗 </source>
        <translation>要關閉程式嗎 </translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>引线检查 </source>
        <translation>引線檢查 </translation>
    </message>
    <message>
        <source>引线检查通过！ </source>
        <translation>引線檢查通過！ </translation>
    </message>
    <message>
        <source>存在不合法的引线，是否自动修复？ </source>
        <translation>存在不合法的引線，是否自動修復？ </translation>
    </message>
    <message>
        <source>存在修复失败引线，请手动更改！ </source>
        <translation>存在修復失敗引線，請手動更改！ </translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>縮放</translation>
    </message>
    <message>
        <source>镜像</source>
        <translation>鏡像</translation>
    </message>
    <message>
        <source>平移</source>
        <translation>平移</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <source>倾斜</source>
        <translation>傾斜</translation>
    </message>
    <message>
        <source>矩形阵列</source>
        <translation>矩形陣列</translation>
    </message>
    <message>
        <source>要保存当前文档吗 </source>
        <translation>要儲存目前的檔案嗎 </translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>儲存檔案</translation>
    </message>
    <message>
        <source>文件不存在 </source>
        <translation>檔案不存在 </translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>格式错误,解析失败 </source>
        <translation>格式錯誤,解析失敗 </translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation>儲存檔案失敗</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>手动设置序号：第一个序号为1</source>
        <translation>手動設定序號：第一個序號為1</translation>
    </message>
    <message>
        <source>序号设置异常</source>
        <translation>序號設定異常</translation>
    </message>
    <message>
        <source>设置该图形序号为%d，下一个图形序号为%d</source>
        <translation>設定該圖形序號為%d，下一個圖形序號為%d</translation>
    </message>
    <message>
        <source>设置该图形序号为%d，序号全部设置完毕 </source>
        <translation>設定該圖形序號為%d，序號全部設定完畢 </translation>
    </message>
    <message>
        <source>阵列数量过大：行数和列数最多 %1，图形总数最多 %2</source>
        <translation>陣列數量過大：行數和列數最多 %1，圖形總數最多 %2</translation>
    </message>
    <message>
        <source>文件不是可读的DXF文件 (只读文本DXF, 其图形在ENTITIES段中)。</source>
        <translation>檔案不是可讀的DXF檔案 (只讀文字DXF, 其圖形在ENTITIES段中)。</translation>
    </message>
    <message>
        <source>文件不是可读的OVC图纸文件。</source>
        <translation>檔案不是可讀的OVC圖紙檔案。</translation>
    </message>
    <message>
        <source>只能打开DXF文件 (*.dxf) 和OVC图纸文件 (*.ovc)。</source>
        <translation>只能開啟DXF檔案 (*.dxf) 和OVC圖紙檔案 (*.ovc)。</translation>
    </message>
    <message>
        <source>打开文件失败: %1
%2</source>
        <translation>開啟檔案失敗: %1
%2</translation>
    </message>
</context>
<context>
    <name>KAdapterHS</name>
    <message>
        <source>模型文件保存失败: </source>
        <translation>模型檔案儲存失敗: </translation>
    </message>
    <message>
        <source>模型尺寸参数不能为0！</source>
        <translation>模型尺寸參數不能為0！</translation>
    </message>
    <message>
        <source>识别失败!</source>
        <translation>識別失敗!</translation>
    </message>
</context>
<context>
    <name>KAutoGalvoCali</name>
    <message>
        <source>校正图形刻画未完成,振镜校正未启动</source>
        <translation>校正圖形刻畫未完成,振鏡校正未啟動</translation>
    </message>
    <message>
        <source>等待校正图形刻画超时,振镜校正未启动</source>
        <translation>等待校正圖形刻畫逾時,振鏡校正未啟動</translation>
    </message>
    <message>
        <source>没有理论数据，请先刻画校正图形</source>
        <translation>沒有理論資料，請先刻畫校正圖形</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>写入参数到振镜...</source>
        <translation>寫入參數到振鏡...</translation>
    </message>
    <message>
        <source>产生代码列表...</source>
        <translation>產生代碼列表...</translation>
    </message>
    <message>
        <source>启动图像识别...</source>
        <translation>啟動影像識別...</translation>
    </message>
    <message>
        <source>移动Z轴到CCD清晰位置...</source>
        <translation>移動Z軸到CCD清晰位置...</translation>
    </message>
    <message>
        <source>等待XY轴到位超时</source>
        <translation>等待XY軸到位逾時</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <source>自动识别失败,尝试手动识别...</source>
        <translation>自動識別失敗,嘗試手動識別...</translation>
    </message>
    <message>
        <source>振镜扫描失败,出错个数:</source>
        <translation>振鏡掃描失敗,出錯個數:</translation>
    </message>
    <message>
        <source>振镜扫描完成</source>
        <translation>振鏡掃描完成</translation>
    </message>
    <message>
        <source>识别失败</source>
        <translation>識別失敗</translation>
    </message>
    <message>
        <source>生成新校正文件失败!</source>
        <translation>生成新校正檔案失敗!</translation>
    </message>
    <message>
        <source>生成新校正文件：</source>
        <translation>生成新校正檔案：</translation>
    </message>
    <message>
        <source>应用新校正文件成功!</source>
        <translation>套用新校正檔案成功!</translation>
    </message>
    <message>
        <source>应用新校正文件失败!</source>
        <translation>套用新校正檔案失敗!</translation>
    </message>
    <message>
        <source>选择振镜文件夹</source>
        <translation>選擇振鏡資料夾</translation>
    </message>
</context>
<context>
    <name>KCameraOperat</name>
    <message>
        <source>图像参数保存成功!</source>
        <translation>影像參數儲存成功!</translation>
    </message>
    <message>
        <source>只能选中一个图形！</source>
        <translation>只能選取一個圖形！</translation>
    </message>
</context>
<context>
    <name>KContourView</name>
    <message>
        <source>轮廓模型数据库语句失败: </source>
        <translation>輪廓模型資料庫語句失敗: </translation>
    </message>
    <message>
        <source>轮廓模型数据库打开失败 </source>
        <translation>輪廓模型資料庫開啟失敗 </translation>
    </message>
    <message>
        <source>模型名称</source>
        <translation>模型名稱</translation>
    </message>
    <message>
        <source>将覆盖已经存在该名字的模型哦 </source>
        <translation>將覆蓋已經存在該名字的模型哦 </translation>
    </message>
    <message>
        <source>轮廓模型保存失败: </source>
        <translation>輪廓模型儲存失敗: </translation>
    </message>
    <message>
        <source>轮廓模型删除失败: </source>
        <translation>輪廓模型刪除失敗: </translation>
    </message>
</context>
<context>
    <name>KCreateModel</name>
    <message>
        <source>创建模型</source>
        <translation>建立模型</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>框选范围</source>
        <translation>框選範圍</translation>
    </message>
    <message>
        <source>擦除轮廓</source>
        <translation>擦除輪廓</translation>
    </message>
    <message>
        <source>还原轮廓</source>
        <translation>還原輪廓</translation>
    </message>
    <message>
        <source>设置识别点</source>
        <translation>設定識別點</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>没有轮廓</source>
        <translation>沒有輪廓</translation>
    </message>
    <message>
        <source>确定放弃创建吗</source>
        <translation>確定放棄建立嗎</translation>
    </message>
</context>
<context>
    <name>KCurseDataModel</name>
    <message>
        <source>Speed(mm/s)</source>
        <translation>速度(mm/s)</translation>
    </message>
    <message>
        <source>Speed(%)</source>
        <translation>速度(%)</translation>
    </message>
    <message>
        <source>Frequency(Hz)</source>
        <translation>頻率(Hz)</translation>
    </message>
    <message>
        <source>Frequency(%)</source>
        <translation>頻率(%)</translation>
    </message>
    <message>
        <source>Power(W)</source>
        <translation>功率(W)</translation>
    </message>
    <message>
        <source>Power(%)</source>
        <translation>功率(%)</translation>
    </message>
    <message>
        <source>点数过多，最多256个点 </source>
        <translation>點數過多，最多256個點 </translation>
    </message>
    <message>
        <source>间距太小，无法插入 </source>
        <translation>間距太小，無法插入 </translation>
    </message>
</context>
<context>
    <name>KCurseThumView</name>
    <message>
        <source>Speed(%)</source>
        <translation>速度(%)</translation>
    </message>
    <message>
        <source>Freqency(%)</source>
        <translation>頻率(%)</translation>
    </message>
    <message>
        <source>Power(%)</source>
        <translation>功率(%)</translation>
    </message>
</context>
<context>
    <name>KCutter</name>
    <message>
        <source>加工已停止: 已加工 %1 个图形, 用时 %2</source>
        <translation>加工已停止: 已加工 %1 個圖形, 用時 %2</translation>
    </message>
</context>
<context>
    <name>KDxfImport</name>
    <message>
        <source>不能读取二进制DXF文件，请另存为文本DXF: %1</source>
        <translation>不能讀取二進位DXF檔案，請另存為文字DXF: %1</translation>
    </message>
    <message>
        <source>DXF文件不完整（缺少文件结尾 EOF），只读入了其中的一部分: %1</source>
        <translation>DXF檔案不完整（缺少檔案結尾 EOF），只讀入了其中的一部分: %1</translation>
    </message>
</context>
<context>
    <name>KEditingView</name>
    <message>
        <source>复制</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>剪下</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>貼上</translation>
    </message>
</context>
<context>
    <name>KFontOperation</name>
    <message>
        <source>系统字体目录不存在!</source>
        <translation>系統字型目錄不存在!</translation>
    </message>
    <message>
        <source>字体文件为空</source>
        <translation>字型檔案為空</translation>
    </message>
</context>
<context>
    <name>KGalvoCali</name>
    <message>
        <source>试刻</source>
        <translation>試刻</translation>
    </message>
    <message>
        <source>校正参数文件已损坏，原文件已保存为 </source>
        <translation>校正參數檔案已損壞，原檔案已另存為 </translation>
    </message>
    <message>
        <source>校正参数文件已损坏，无法保存副本 </source>
        <translation>校正參數檔案已損壞，無法另存副本 </translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>设置的当前Z轴补偿最大值不在Z轴补偿值范围内！</source>
        <translation>設定的目前Z軸補償最大值不在Z軸補償值範圍內！</translation>
    </message>
    <message>
        <source>测量数据个数与校正网格点数不一致</source>
        <translation>測量資料個數與校正網格點數不一致</translation>
    </message>
    <message>
        <source>校正网格无效，无法导入</source>
        <translation>校正網格無效，無法匯入</translation>
    </message>
    <message>
        <source>您确定要重置当前校正参数吗?</source>
        <translation>您確定要重置目前校正參數嗎?</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save </source>
        <translation>儲存 </translation>
    </message>
    <message>
        <source>另存为...</source>
        <translation>另存新檔...</translation>
    </message>
    <message>
        <source>测试变换</source>
        <translation>測試變換</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>板卡未连接, 不能试刻</source>
        <translation>板卡未連接, 不能試刻</translation>
    </message>
</context>
<context>
    <name>KGalvoDrillParameterSettings</name>
    <message>
        <source>钻孔参数文件已损坏，原文件已保存为 </source>
        <translation>鑽孔參數檔案已損壞，原檔案已儲存為 </translation>
    </message>
    <message>
        <source>钻孔参数文件已损坏，无法保存副本 </source>
        <translation>鑽孔參數檔案已損壞，無法儲存副本 </translation>
    </message>
    <message>
        <source>钻孔参数保存失败: </source>
        <translation>鑽孔參數儲存失敗: </translation>
    </message>
</context>
<context>
    <name>KJOGMotion</name>
    <message>
        <source>当前有轴未回零，是否回零</source>
        <translation>目前有軸未回原點，是否回原點</translation>
    </message>
</context>
<context>
    <name>KLogRecord</name>
    <message>
        <source>日志数据库打开失败.</source>
        <translation>日誌資料庫開啟失敗.</translation>
    </message>
</context>
<context>
    <name>KMarkAction</name>
    <message>
        <source>圈数禁止为0或负数!</source>
        <translation>圈數禁止為0或負數!</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>超出切割范围,不允许加工!</source>
        <translation>超出切割範圍,不允許加工!</translation>
    </message>
    <message>
        <source>要保存当前文档吗 </source>
        <translation>要儲存目前檔案嗎 </translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>普通模式轴</source>
        <translation>一般模式軸</translation>
    </message>
    <message>
        <source>是否执行回零</source>
        <translation>是否執行回零</translation>
    </message>
    <message>
        <source>图片文件无法读取，图片未修改:</source>
        <translation>圖片檔案無法讀取，圖片未修改:</translation>
    </message>
    <message>
        <source>点</source>
        <translation>點</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>直線</translation>
    </message>
    <message>
        <source>多段线</source>
        <translation>多段線</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>曲線</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>圓弧</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>圓</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>橢圓</translation>
    </message>
    <message>
        <source>群组</source>
        <translation>群組</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>圖片</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>条码</source>
        <translation>條碼</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>矩形阵列</source>
        <translation>矩形陣列</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>儲存檔案</translation>
    </message>
</context>
<context>
    <name>KMarkLocatorAction</name>
    <message>
        <source>识别失败</source>
        <translation>辨識失敗</translation>
    </message>
</context>
<context>
    <name>KMarkParameter</name>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>另存為</translation>
    </message>
    <message>
        <source>参数名称</source>
        <translation>參數名稱</translation>
    </message>
    <message>
        <source>参数名称不能包含字符&quot;|&quot;</source>
        <translation>參數名稱不能包含字元&quot;|&quot;</translation>
    </message>
    <message>
        <source>您确定要应用当前参数为默认参数吗?</source>
        <translation>您確定要應用目前參數為預設參數嗎?</translation>
    </message>
    <message>
        <source>您确定要删除当前参数吗?</source>
        <translation>您確定要刪除目前參數嗎?</translation>
    </message>
</context>
<context>
    <name>KMarkProcess</name>
    <message>
        <source>超出切割范围,不允许加工!</source>
        <translation>超出切割範圍,不允許加工!</translation>
    </message>
    <message>
        <source>第%1个图形超出振镜加工范围,请切换电机-振镜模式或者修改图形大小!</source>
        <translation>第%1個圖形超出振鏡加工範圍,請切換馬達-振鏡模式或者修改圖形大小!</translation>
    </message>
    <message>
        <source>图形加工中止, 停止加工</source>
        <translation>圖形加工中止, 停止加工</translation>
    </message>
    <message>
        <source>运动程序下载失败, 图形未加工!</source>
        <translation>運動程式下載失敗, 圖形未加工!</translation>
    </message>
</context>
<context>
    <name>KMarkSplitBlock</name>
    <message>
        <source>没有权限</source>
        <translation>沒有權限</translation>
    </message>
    <message>
        <source>加工中,不能分块或撤销分块</source>
        <translation>加工中,不能分塊或撤銷分塊</translation>
    </message>
    <message>
        <source>分块</source>
        <translation>分塊</translation>
    </message>
    <message>
        <source>振镜块宽度和高度必须大于0</source>
        <translation>振鏡塊寬度和高度必須大於0</translation>
    </message>
    <message>
        <source>分块失败</source>
        <translation>分塊失敗</translation>
    </message>
    <message>
        <source>撤销分块</source>
        <translation>撤銷分塊</translation>
    </message>
    <message>
        <source>分块之后已有其他编辑,请先撤销这些编辑</source>
        <translation>分塊之後已有其他編輯,請先撤銷這些編輯</translation>
    </message>
    <message>
        <source>分块数据保存成功!</source>
        <translation>分塊資料儲存成功!</translation>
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
        <translation>無法識別!</translation>
    </message>
</context>
<context>
    <name>KMotionState</name>
    <message>
        <source>到达正限位!</source>
        <translation>到達正限位！</translation>
    </message>
    <message>
        <source>到达负限位!</source>
        <translation>到達負限位!</translation>
    </message>
    <message>
        <source>未使能!</source>
        <translation>未使能!</translation>
    </message>
    <message>
        <source>致命跟随误差!</source>
        <translation>致命跟隨誤差！</translation>
    </message>
    <message>
        <source>驱动器报警!</source>
        <translation>驅動器報警！</translation>
    </message>
    <message>
        <source>卡%1轴%2:%3!</source>
        <translation>卡%1軸%2:%3!</translation>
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
        <translation>匯出製程參數</translation>
    </message>
    <message>
        <source>工艺参数导出失败: %1 (%2)</source>
        <translation>製程參數匯出失敗: %1 (%2)</translation>
    </message>
    <message>
        <source>导入工艺参数</source>
        <translation>匯入製程參數</translation>
    </message>
    <message>
        <source>工艺参数文件无法打开: %1 (%2)</source>
        <translation>製程參數檔案無法開啟: %1 (%2)</translation>
    </message>
    <message>
        <source>不是有效的工艺参数文件: %1</source>
        <translation>不是有效的製程參數檔案: %1</translation>
    </message>
</context>
<context>
    <name>KStyleWindow</name>
    <message>
        <source>select color</source>
        <translation>選擇顏色</translation>
    </message>
</context>
<context>
    <name>KVisionView</name>
    <message>
        <source>视觉参数文件已损坏，原文件已保存为 </source>
        <translation>視覺參數檔案已損壞，原檔案已儲存為 </translation>
    </message>
    <message>
        <source>视觉参数文件已损坏，无法保存副本 </source>
        <translation>視覺參數檔案已損壞，無法儲存副本 </translation>
    </message>
    <message>
        <source>视觉参数保存失败: </source>
        <translation>視覺參數儲存失敗: </translation>
    </message>
    <message>
        <source>视觉循环未能按时结束</source>
        <translation>視覺循環未能按時結束</translation>
    </message>
    <message>
        <source>未知的相机类型: </source>
        <translation>未知的相機類型: </translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>图片打开失败</source>
        <translation>圖片開啟失敗</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>儲存圖片</translation>
    </message>
    <message>
        <source>图片保存失败: </source>
        <translation>圖片儲存失敗: </translation>
    </message>
    <message>
        <source>识别失败</source>
        <translation>識別失敗</translation>
    </message>
    <message>
        <source>平台未到达标记%1的位置</source>
        <translation>平臺未到達標記%1的位置</translation>
    </message>
    <message>
        <source>点阵识别：找到%1个点，需要%2个</source>
        <translation>點陣識別：找到%1個點，需要%2個</translation>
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
        <translation>僅取像</translation>
    </message>
    <message>
        <source>取图识别</source>
        <translation>取像辨識</translation>
    </message>
</context>
<context>
    <name>LargeFaceCutParamSettings</name>
    <message>
        <source>大幅面切割参数设置</source>
        <translation>大幅面切割參數設定</translation>
    </message>
    <message>
        <source>线宽值不能小于0.05</source>
        <translation>線寬值不能小於0.05</translation>
    </message>
    <message>
        <source>禁止模式</source>
        <translation>禁止模式</translation>
    </message>
    <message>
        <source>步进模式</source>
        <translation>步進模式</translation>
    </message>
    <message>
        <source>振镜轨迹</source>
        <translation>振鏡軌跡</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>圓</translation>
    </message>
    <message>
        <source>正多边形</source>
        <translation>正多邊形</translation>
    </message>
    <message>
        <source>Z轴焦点:</source>
        <translation>Z軸焦點:</translation>
    </message>
    <message>
        <source>边数:</source>
        <translation>邊數:</translation>
    </message>
    <message>
        <source>关气延时:</source>
        <translation>關氣延時:</translation>
    </message>
    <message>
        <source>最大插补</source>
        <translation>最大插補</translation>
    </message>
    <message>
        <source>转换精度</source>
        <translation>轉換精度</translation>
    </message>
    <message>
        <source>目标速度</source>
        <translation>目標速度</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>讀取</translation>
    </message>
    <message>
        <source>进给高度:</source>
        <translation>進給高度:</translation>
    </message>
    <message>
        <source>进给速度:</source>
        <translation>進給速度:</translation>
    </message>
    <message>
        <source>直线加速度</source>
        <translation>直線加速度</translation>
    </message>
    <message>
        <source>转弯加速度</source>
        <translation>轉彎加速度</translation>
    </message>
    <message>
        <source>加工次数</source>
        <translation>加工次數</translation>
    </message>
    <message>
        <source>线宽:</source>
        <translation>線寬:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>LocatorAttributeDialog</name>
    <message>
        <source>识别参数</source>
        <translation>辨識參數</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>參數設定</translation>
    </message>
    <message>
        <source>缩放比例:</source>
        <translation>縮放比例:</translation>
    </message>
    <message>
        <source>至</source>
        <translation>至</translation>
    </message>
    <message>
        <source>(0.1~10.0)</source>
        <translation>(0.1~10.0)</translation>
    </message>
    <message>
        <source>固定比例:</source>
        <translation>固定比例:</translation>
    </message>
    <message>
        <source>启用固定比例</source>
        <translation>啟用固定比例</translation>
    </message>
    <message>
        <source>识别等级:</source>
        <translation>辨識等級:</translation>
    </message>
    <message>
        <source>(0~10)</source>
        <translation>(0~10)</translation>
    </message>
    <message>
        <source>定位级别:</source>
        <translation>定位等級:</translation>
    </message>
    <message>
        <source>反差极性:</source>
        <translation>反差極性:</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>反向</translation>
    </message>
    <message>
        <source>兼容</source>
        <translation>相容</translation>
    </message>
    <message>
        <source>忽略</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>固定角度:</source>
        <translation>固定角度:</translation>
    </message>
    <message>
        <source>启用固定角度</source>
        <translation>啟用固定角度</translation>
    </message>
    <message>
        <source>角度范围:</source>
        <translation>角度範圍:</translation>
    </message>
    <message>
        <source>(-180~180)</source>
        <translation>(-180~180)</translation>
    </message>
    <message>
        <source>默认参数</source>
        <translation>預設參數</translation>
    </message>
    <message>
        <source>应用参数</source>
        <translation>套用參數</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
</context>
<context>
    <name>LogTableDialog</name>
    <message>
        <source>日志</source>
        <translation>日誌</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>開始時間</translation>
    </message>
    <message>
        <source>结束时间</source>
        <translation>結束時間</translation>
    </message>
    <message>
        <source>信息级别</source>
        <translation>資訊級別</translation>
    </message>
    <message>
        <source>信息类别</source>
        <translation>資訊類別</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>按时间查询</source>
        <translation>按時間查詢</translation>
    </message>
    <message>
        <source>按级别查询</source>
        <translation>按級別查詢</translation>
    </message>
    <message>
        <source>按类别查询</source>
        <translation>按類別查詢</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>关闭表格</source>
        <translation>關閉表格</translation>
    </message>
    <message>
        <source>记录数: </source>
        <translation>記錄數: </translation>
    </message>
</context>
<context>
    <name>MEROMESSystemDialog</name>
    <message>
        <source>信息系统</source>
        <translation>資訊系統</translation>
    </message>
    <message>
        <source>Trace上传</source>
        <translation>Trace上傳</translation>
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
        <translation>序號</translation>
    </message>
    <message>
        <source>上传类型</source>
        <translation>上傳類型</translation>
    </message>
    <message>
        <source>格式内容</source>
        <translation>格式內容</translation>
    </message>
    <message>
        <source>修改后的内容:</source>
        <translation>修改後的內容:</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>重新读取</source>
        <translation>重新讀取</translation>
    </message>
    <message>
        <source>卡站测试</source>
        <translation>卡站測試</translation>
    </message>
    <message>
        <source>上传测试</source>
        <translation>上傳測試</translation>
    </message>
</context>
<context>
    <name>MachineSettingDialog</name>
    <message>
        <source>原点设定</source>
        <translation>原點設定</translation>
    </message>
    <message>
        <source>平台一加工起点坐标</source>
        <translation>平臺一加工起點座標</translation>
    </message>
    <message>
        <source>平台二加工起点坐标</source>
        <translation>平臺二加工起點座標</translation>
    </message>
    <message>
        <source>设定当前坐标</source>
        <translation>設定目前座標</translation>
    </message>
    <message>
        <source>移动至</source>
        <translation>移動至</translation>
    </message>
    <message>
        <source>Z轴原点坐标</source>
        <translation>Z軸原點座標</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>讀取</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>應用</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>MainBottom</name>
    <message>
        <source>绘图</source>
        <translation>繪圖</translation>
    </message>
    <message>
        <source>系统</source>
        <translation>系統</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>報警</translation>
    </message>
</context>
<context>
    <name>MainLeft</name>
    <message>
        <source>左下</source>
        <translation>左下</translation>
    </message>
    <message>
        <source>中下</source>
        <translation>中下</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>右下</translation>
    </message>
    <message>
        <source>左中</source>
        <translation>左中</translation>
    </message>
    <message>
        <source>中心</source>
        <translation>中心</translation>
    </message>
    <message>
        <source>右中</source>
        <translation>右中</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>左上</translation>
    </message>
    <message>
        <source>中上</source>
        <translation>中上</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>右上</translation>
    </message>
    <message>
        <source>宽度和高度必须为正数</source>
        <translation>寬度和高度必須為正數</translation>
    </message>
    <message>
        <source>对象列表栏</source>
        <translation>物件清單</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>序號</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>類型</translation>
    </message>
    <message>
        <source>次序上移</source>
        <translation>次序上移</translation>
    </message>
    <message>
        <source>次序下移</source>
        <translation>次序下移</translation>
    </message>
    <message>
        <source>移到最上</source>
        <translation>移到最上</translation>
    </message>
    <message>
        <source>移到最下</source>
        <translation>移到最下</translation>
    </message>
    <message>
        <source>对象属性栏</source>
        <translation>物件屬性</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>尺寸[毫米]</source>
        <translation>尺寸[毫米]</translation>
    </message>
    <message>
        <source>坐标基准</source>
        <translation>座標基準</translation>
    </message>
    <message>
        <source>阵列</source>
        <translation>陣列</translation>
    </message>
    <message>
        <source>直径</source>
        <translation>直徑</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>反向</translation>
    </message>
    <message>
        <source>起始角</source>
        <translation>起始角</translation>
    </message>
    <message>
        <source>终止角</source>
        <translation>終止角</translation>
    </message>
    <message>
        <source>固定DPI</source>
        <translation>固定DPI</translation>
    </message>
    <message>
        <source>水平DPI</source>
        <translation>水平DPI</translation>
    </message>
    <message>
        <source>垂直DPI</source>
        <translation>垂直DPI</translation>
    </message>
    <message>
        <source>位图</source>
        <translation>點陣圖</translation>
    </message>
    <message>
        <source>扩展</source>
        <translation>擴展</translation>
    </message>
    <message>
        <source>扫描模式</source>
        <translation>掃描模式</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>内容 :</source>
        <translation>內容 :</translation>
    </message>
    <message>
        <source>字体 :</source>
        <translation>字體 :</translation>
    </message>
    <message>
        <source>高度(mm):</source>
        <translation>高度(mm):</translation>
    </message>
    <message>
        <source>对齐:</source>
        <translation>對齊:</translation>
    </message>
    <message>
        <source>字间距:</source>
        <translation>字間距:</translation>
    </message>
    <message>
        <source>圆角半径:</source>
        <translation>圓角半徑:</translation>
    </message>
    <message>
        <source>格式 :</source>
        <translation>格式 :</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>應用</translation>
    </message>
    <message>
        <source>居中对齐</source>
        <translation>居中對齊</translation>
    </message>
</context>
<context>
    <name>MainRight</name>
    <message>
        <source>笔号</source>
        <translation>筆號</translation>
    </message>
    <message>
        <source>运动控制</source>
        <translation>運動控制</translation>
    </message>
    <message>
        <source>连续移动</source>
        <translation>連續移動</translation>
    </message>
    <message>
        <source>步长:</source>
        <translation>步長:</translation>
    </message>
    <message>
        <source>选择加工</source>
        <translation>選擇加工</translation>
    </message>
    <message>
        <source>连续加工</source>
        <translation>連續加工</translation>
    </message>
    <message>
        <source>总数</source>
        <translation>總數</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>启用PLC</source>
        <translation>啟用PLC</translation>
    </message>
    <message>
        <source>是否抓靶</source>
        <translation>是否抓靶</translation>
    </message>
    <message>
        <source>到定位点</source>
        <translation>到定位點</translation>
    </message>
    <message>
        <source>设置零点</source>
        <translation>設定零點</translation>
    </message>
    <message>
        <source>移到零点</source>
        <translation>移到零點</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>回零</translation>
    </message>
    <message>
        <source>关红光</source>
        <translation>關紅光</translation>
    </message>
    <message>
        <source>开红光</source>
        <translation>開紅光</translation>
    </message>
    <message>
        <source>相机</source>
        <translation>相機</translation>
    </message>
    <message>
        <source>模拟切割</source>
        <translation>模擬切割</translation>
    </message>
    <message>
        <source>开  始</source>
        <translation>開  始</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>序號</translation>
    </message>
    <message>
        <source>理论坐标</source>
        <translation>理論座標</translation>
    </message>
    <message>
        <source>实际坐标</source>
        <translation>實際座標</translation>
    </message>
    <message>
        <source>模板</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>第一个</source>
        <translation>第一個</translation>
    </message>
    <message>
        <source>识别</source>
        <translation>識別</translation>
    </message>
    <message>
        <source>前一个</source>
        <translation>前一個</translation>
    </message>
    <message>
        <source>后一个</source>
        <translation>後一個</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>最后一个</source>
        <translation>最後一個</translation>
    </message>
    <message>
        <source>自动定位</source>
        <translation>自動定位</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>應用</translation>
    </message>
    <message>
        <source>停  止</source>
        <translation>停  止</translation>
    </message>
    <message>
        <source>高级</source>
        <translation>進階</translation>
    </message>
    <message>
        <source>高级标刻参数</source>
        <translation>進階標刻參數</translation>
    </message>
</context>
<context>
    <name>MainStatusBar</name>
    <message>
        <source>加工耗时: </source>
        <translation>加工耗時: </translation>
    </message>
    <message>
        <source>加工次数</source>
        <translation>加工次數</translation>
    </message>
</context>
<context>
    <name>MainTop</name>
    <message>
        <source>重啓軟件後語言設定才生效</source>
        <translation>重啟軟體後語言設定才生效</translation>
    </message>
    <message>
        <source>重启软件后语言设置才生效</source>
        <translation>重啟軟體後語言設定才生效</translation>
    </message>
    <message>
        <source> 文件 </source>
        <translation> 檔案 </translation>
    </message>
    <message>
        <source>打开矢量文件</source>
        <translation>開啟向量檔案</translation>
    </message>
    <message>
        <source>打开位图文件</source>
        <translation>開啟點陣圖檔案</translation>
    </message>
    <message>
        <source>另存为...</source>
        <translation>另存為...</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>系統設定</translation>
    </message>
    <message>
        <source>打开最近文件</source>
        <translation>開啟最近檔案</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>退出</translation>
    </message>
    <message>
        <source> 编辑 </source>
        <translation> 編輯 </translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>撤銷</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>恢復</translation>
    </message>
    <message>
        <source>合并多段线</source>
        <translation>合併多段線</translation>
    </message>
    <message>
        <source>拆散多段线</source>
        <translation>拆散多段線</translation>
    </message>
    <message>
        <source>群组</source>
        <translation>群組</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>填充</translation>
    </message>
    <message>
        <source> 绘制 </source>
        <translation> 繪製 </translation>
    </message>
    <message>
        <source>圆</source>
        <translation>圓</translation>
    </message>
    <message>
        <source>画圆：请指定圆心，右键可以更多设置</source>
        <translation>畫圓：請指定圓心，右鍵可以更多設定</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>直線</translation>
    </message>
    <message>
        <source>画直线：请指定起点</source>
        <translation>畫直線：請指定起點</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>画矩形：请指定起点</source>
        <translation>畫矩形：請指定起點</translation>
    </message>
    <message>
        <source>跑道</source>
        <translation>跑道</translation>
    </message>
    <message>
        <source>画跑道：请指定起点</source>
        <translation>畫跑道：請指定起點</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>圓弧</translation>
    </message>
    <message>
        <source>画圆弧：请指定圆心，右键可以更多设置</source>
        <translation>畫圓弧：請指定圓心，右鍵可以更多設定</translation>
    </message>
    <message>
        <source>多段线</source>
        <translation>多段線</translation>
    </message>
    <message>
        <source>画多段线：请指定起点，右键可以更多设置</source>
        <translation>畫多段線：請指定起點，右鍵可以更多設定</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>橢圓</translation>
    </message>
    <message>
        <source>画椭圆：请指定中心，右键可以更多设置</source>
        <translation>畫橢圓：請指定中心，右鍵可以更多設定</translation>
    </message>
    <message>
        <source>点</source>
        <translation>點</translation>
    </message>
    <message>
        <source>画点：请指定点</source>
        <translation>畫點：請指定點</translation>
    </message>
    <message>
        <source>测量</source>
        <translation>測量</translation>
    </message>
    <message>
        <source>测量：请指定起点</source>
        <translation>測量：請指定起點</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>条码</source>
        <translation>條碼</translation>
    </message>
    <message>
        <source>圆角矩形</source>
        <translation>圓角矩形</translation>
    </message>
    <message>
        <source>位图</source>
        <translation>點陣圖</translation>
    </message>
    <message>
        <source> 修改 </source>
        <translation> 修改 </translation>
    </message>
    <message>
        <source>阵列</source>
        <translation>陣列</translation>
    </message>
    <message>
        <source>平移</source>
        <translation>平移</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>縮放</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <source>镜像</source>
        <translation>鏡像</translation>
    </message>
    <message>
        <source>倾斜</source>
        <translation>傾斜</translation>
    </message>
    <message>
        <source>优化设置</source>
        <translation>最佳化設定</translation>
    </message>
    <message>
        <source>对齐</source>
        <translation>對齊</translation>
    </message>
    <message>
        <source>左边对齐</source>
        <translation>左邊對齊</translation>
    </message>
    <message>
        <source>右边对齐</source>
        <translation>右邊對齊</translation>
    </message>
    <message>
        <source>垂直中线对齐</source>
        <translation>垂直中線對齊</translation>
    </message>
    <message>
        <source>顶边对齐</source>
        <translation>頂邊對齊</translation>
    </message>
    <message>
        <source>底边对齐</source>
        <translation>底邊對齊</translation>
    </message>
    <message>
        <source>水平中线对齐</source>
        <translation>水平中線對齊</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>排序</translation>
    </message>
    <message>
        <source>从左到右</source>
        <translation>從左到右</translation>
    </message>
    <message>
        <source>从右到左</source>
        <translation>從右到左</translation>
    </message>
    <message>
        <source>从小到大</source>
        <translation>從小到大</translation>
    </message>
    <message>
        <source>从上到下</source>
        <translation>從上到下</translation>
    </message>
    <message>
        <source>从下到上</source>
        <translation>從下到上</translation>
    </message>
    <message>
        <source>从大到小</source>
        <translation>從大到小</translation>
    </message>
    <message>
        <source>从内到外</source>
        <translation>從內到外</translation>
    </message>
    <message>
        <source>从外到内</source>
        <translation>從外到內</translation>
    </message>
    <message>
        <source>局部最近</source>
        <translation>局部最近</translation>
    </message>
    <message>
        <source> 校正 </source>
        <translation> 校正 </translation>
    </message>
    <message>
        <source>振镜校正...</source>
        <translation>振鏡校正...</translation>
    </message>
    <message>
        <source> 设备设置 </source>
        <translation> 設備設定 </translation>
    </message>
    <message>
        <source>相机</source>
        <translation>相機</translation>
    </message>
    <message>
        <source>激光参数</source>
        <translation>雷射參數</translation>
    </message>
    <message>
        <source>电机设置</source>
        <translation>電機設定</translation>
    </message>
    <message>
        <source>多卡设置</source>
        <translation>多卡設定</translation>
    </message>
    <message>
        <source>切割范围</source>
        <translation>切割範圍</translation>
    </message>
    <message>
        <source> 工艺 </source>
        <translation> 工藝 </translation>
    </message>
    <message>
        <source>钻孔参数设置</source>
        <translation>鑽孔參數設定</translation>
    </message>
    <message>
        <source>阵列加工</source>
        <translation>陣列加工</translation>
    </message>
    <message>
        <source>原点设定</source>
        <translation>原點設定</translation>
    </message>
    <message>
        <source>偏位设定</source>
        <translation>偏位設定</translation>
    </message>
    <message>
        <source> 帮助 </source>
        <translation> 幫助 </translation>
    </message>
    <message>
        <source>语言</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>簡體中文</translation>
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
        <translation>權限管理</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>剪下</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>貼上</translation>
    </message>
    <message>
        <source>分离群组</source>
        <translation>分離群組</translation>
    </message>
    <message>
        <source>窗口缩放</source>
        <translation>視窗縮放</translation>
    </message>
    <message>
        <source>平移：请按住左键进行平移窗口,右键取消</source>
        <translation>平移：請按住左鍵進行平移視窗,右鍵取消</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>全部观察</source>
        <translation>全部觀察</translation>
    </message>
    <message>
        <source>选取观察</source>
        <translation>選取觀察</translation>
    </message>
    <message>
        <source>工作区域观察</source>
        <translation>工作區域觀察</translation>
    </message>
    <message>
        <source>选取全部对象</source>
        <translation>選取全部物件</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>反選</translation>
    </message>
    <message>
        <source>删除所选对象</source>
        <translation>刪除所選物件</translation>
    </message>
    <message>
        <source>放置到原点</source>
        <translation>放置到原點</translation>
    </message>
    <message>
        <source>放置到X轴</source>
        <translation>放置到X軸</translation>
    </message>
    <message>
        <source>放置到Y轴</source>
        <translation>放置到Y軸</translation>
    </message>
    <message>
        <source>X镜像</source>
        <translation>X鏡像</translation>
    </message>
    <message>
        <source>Y镜像</source>
        <translation>Y鏡像</translation>
    </message>
    <message>
        <source>工艺</source>
        <translation>工藝</translation>
    </message>
    <message>
        <source>偏位</source>
        <translation>偏位</translation>
    </message>
    <message>
        <source>原点</source>
        <translation>原點</translation>
    </message>
    <message>
        <source>急停</source>
        <translation>急停</translation>
    </message>
    <message>
        <source>振镜分块</source>
        <translation>振鏡分塊</translation>
    </message>
    <message>
        <source>飞行参数</source>
        <translation>飛行參數</translation>
    </message>
    <message>
        <source>速度-功率/频率曲线</source>
        <translation>速度-功率/頻率曲線</translation>
    </message>
    <message>
        <source> 产线 </source>
        <translation> 產線 </translation>
    </message>
    <message>
        <source>平台参数</source>
        <translation>平臺參數</translation>
    </message>
    <message>
        <source>读码器设置</source>
        <translation>讀碼器設定</translation>
    </message>
    <message>
        <source>信息系统</source>
        <translation>資訊系統</translation>
    </message>
    <message>
        <source>路径工艺</source>
        <translation>路徑工藝</translation>
    </message>
    <message>
        <source>添加引线</source>
        <translation>添加引線</translation>
    </message>
    <message>
        <source>清除引线</source>
        <translation>清除引線</translation>
    </message>
    <message>
        <source>添加微连</source>
        <translation>添加微連</translation>
    </message>
    <message>
        <source>清除微连</source>
        <translation>清除微連</translation>
    </message>
    <message>
        <source>添加环切</source>
        <translation>添加環切</translation>
    </message>
    <message>
        <source>清除环切</source>
        <translation>清除環切</translation>
    </message>
    <message>
        <source>添加补偿</source>
        <translation>添加補償</translation>
    </message>
    <message>
        <source>清除补偿</source>
        <translation>清除補償</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>反向</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>順時針</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>逆時針</translation>
    </message>
    <message>
        <source>设为阴切</source>
        <translation>設為陰切</translation>
    </message>
    <message>
        <source>设为阳切</source>
        <translation>設為陽切</translation>
    </message>
    <message>
        <source>自动识别阴阳</source>
        <translation>自動識別陰陽</translation>
    </message>
    <message>
        <source>添加过切</source>
        <translation>添加過切</translation>
    </message>
    <message>
        <source>添加缺口</source>
        <translation>添加缺口</translation>
    </message>
    <message>
        <source>清除过切/缺口</source>
        <translation>清除過切/缺口</translation>
    </message>
    <message>
        <source>设为Mark点</source>
        <translation>設為Mark點</translation>
    </message>
    <message>
        <source>取消Mark点</source>
        <translation>取消Mark點</translation>
    </message>
    <message>
        <source>转为点</source>
        <translation>轉為點</translation>
    </message>
    <message>
        <source>手动工艺</source>
        <translation>手動工藝</translation>
    </message>
    <message>
        <source>设置起点</source>
        <translation>設定起點</translation>
    </message>
    <message>
        <source>设置起点：请点选闭合轮廓上的点，右键结束</source>
        <translation>設定起點：請點選閉合輪廓上的點，右鍵結束</translation>
    </message>
    <message>
        <source>设置起点和引线</source>
        <translation>設定起點和引線</translation>
    </message>
    <message>
        <source>设置起点和引线：请指定引线起点，右键结束</source>
        <translation>設定起點和引線：請指定引線起點，右鍵結束</translation>
    </message>
    <message>
        <source>手动微连</source>
        <translation>手動微連</translation>
    </message>
    <message>
        <source>手动微连：请点选轮廓上的点，右键结束</source>
        <translation>手動微連：請點選輪廓上的點，右鍵結束</translation>
    </message>
    <message>
        <source>释放角</source>
        <translation>釋放角</translation>
    </message>
    <message>
        <source>释放角：请点选多段线的拐角，右键结束</source>
        <translation>釋放角：請點選多段線的拐角，右鍵結束</translation>
    </message>
    <message>
        <source>反向角</source>
        <translation>反向角</translation>
    </message>
    <message>
        <source>反向角：请点选多段线的拐角，右键结束</source>
        <translation>反向角：請點選多段線的拐角，右鍵結束</translation>
    </message>
    <message>
        <source>手动排序</source>
        <translation>手動排序</translation>
    </message>
    <message>
        <source>结束手动排序</source>
        <translation>結束手動排序</translation>
    </message>
    <message>
        <source>设置已加工...</source>
        <translation>設定已加工...</translation>
    </message>
    <message>
        <source>引线检查</source>
        <translation>引線檢查</translation>
    </message>
    <message>
        <source>一键优化</source>
        <translation>一鍵優化</translation>
    </message>
    <message>
        <source>一键优化并居中</source>
        <translation>一鍵優化並居中</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>日誌</translation>
    </message>
    <message>
        <source>自动振镜校正</source>
        <translation>自動振鏡校正</translation>
    </message>
    <message>
        <source>窗口颜色</source>
        <translation>視窗顏色</translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>尺寸和中心</source>
        <translation>尺寸和中心</translation>
    </message>
    <message>
        <source>尺寸：%1 x %2，中心：(%3, %4)</source>
        <translation>尺寸：%1 x %2，中心：(%3, %4)</translation>
    </message>
    <message>
        <source>中心为停靠点</source>
        <translation>中心為停靠點</translation>
    </message>
    <message>
        <source>左上角为停靠点</source>
        <translation>左上角為停靠點</translation>
    </message>
    <message>
        <source>左下角为停靠点</source>
        <translation>左下角為停靠點</translation>
    </message>
    <message>
        <source>右上角为停靠点</source>
        <translation>右上角為停靠點</translation>
    </message>
    <message>
        <source>右下角为停靠点</source>
        <translation>右下角為停靠點</translation>
    </message>
    <message>
        <source>激光移到这里</source>
        <translation>雷射移到這裡</translation>
    </message>
    <message>
        <source>平台移动到所选图形中心</source>
        <translation>平臺移動到所選圖形中心</translation>
    </message>
    <message>
        <source>图形移动到当前平台位置</source>
        <translation>圖形移動到當前平臺位置</translation>
    </message>
    <message>
        <source>相机移到此处</source>
        <translation>相機移到此處</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>順時針</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>逆時針</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>直線</translation>
    </message>
    <message>
        <source>圆弧</source>
        <translation>圓弧</translation>
    </message>
    <message>
        <source>剪切 (Ctrl+X)</source>
        <translation>剪下 (Ctrl+X)</translation>
    </message>
    <message>
        <source>复制 (Ctrl+C)</source>
        <translation>複製 (Ctrl+C)</translation>
    </message>
    <message>
        <source>粘贴 (Ctrl+V)</source>
        <translation>貼上 (Ctrl+V)</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>请指定轮廓上的起点</source>
        <translation>請指定輪廓上的起點</translation>
    </message>
    <message>
        <source>起点靠近此处</source>
        <translation>起點靠近此處</translation>
    </message>
</context>
<context>
    <name>MarkConfigDialog</name>
    <message>
        <source>配置参数</source>
        <translation>配置參數</translation>
    </message>
    <message>
        <source>激光控制</source>
        <translation>雷射控制</translation>
    </message>
    <message>
        <source>输入端口</source>
        <translation>輸入埠</translation>
    </message>
    <message>
        <source>输出端口</source>
        <translation>輸出埠</translation>
    </message>
    <message>
        <source>激光器类型</source>
        <translation>雷射器類型</translation>
    </message>
    <message>
        <source>Q开关</source>
        <translation>Q開關</translation>
    </message>
    <message>
        <source>使用数字Q开关驱动器</source>
        <translation>使用數位Q開關驅動器</translation>
    </message>
    <message>
        <source>当首脉冲抑制结束开Q开关</source>
        <translation>首脈衝抑制結束時開Q開關</translation>
    </message>
    <message>
        <source>首脉冲抑制:</source>
        <translation>首脈衝抑制:</translation>
    </message>
    <message>
        <source>脉冲反转</source>
        <translation>脈衝反轉</translation>
    </message>
    <message>
        <source>漏光处理</source>
        <translation>漏光處理</translation>
    </message>
    <message>
        <source>MOPA光纤</source>
        <translation>MOPA光纖</translation>
    </message>
    <message>
        <source>开启MO延时:</source>
        <translation>開啟MO延時:</translation>
    </message>
    <message>
        <source>使能脉冲宽度设置</source>
        <translation>致能脈衝寬度設定</translation>
    </message>
    <message>
        <source>类型:</source>
        <translation>類型:</translation>
    </message>
    <message>
        <source>连续模式</source>
        <translation>連續模式</translation>
    </message>
    <message>
        <source>波形:</source>
        <translation>波形:</translation>
    </message>
    <message>
        <source>待机功率:</source>
        <translation>待機功率:</translation>
    </message>
    <message>
        <source>使能PWM信号输出</source>
        <translation>致能PWM訊號輸出</translation>
    </message>
    <message>
        <source>最大PWM信号:</source>
        <translation>最大PWM訊號:</translation>
    </message>
    <message>
        <source>最小PWM信号:</source>
        <translation>最小PWM訊號:</translation>
    </message>
    <message>
        <source>功率映射</source>
        <translation>功率映射</translation>
    </message>
    <message>
        <source>使能预电离</source>
        <translation>致能預電離</translation>
    </message>
    <message>
        <source>Q脉宽:</source>
        <translation>Q脈寬:</translation>
    </message>
    <message>
        <source>脉冲频率:</source>
        <translation>脈衝頻率:</translation>
    </message>
    <message>
        <source>使能CO2首脉冲抑制</source>
        <translation>致能CO2首脈衝抑制</translation>
    </message>
    <message>
        <source>首脉冲抑制起始功率:</source>
        <translation>首脈衝抑制起始功率:</translation>
    </message>
    <message>
        <source>首脉冲抑制功率增量:</source>
        <translation>首脈衝抑制功率增量:</translation>
    </message>
    <message>
        <source>测试激光</source>
        <translation>測試雷射</translation>
    </message>
    <message>
        <source>功率:</source>
        <translation>功率:</translation>
    </message>
    <message>
        <source>频率:</source>
        <translation>頻率:</translation>
    </message>
    <message>
        <source>调Q脉宽:</source>
        <translation>調Q脈寬:</translation>
    </message>
    <message>
        <source>保持时间:</source>
        <translation>保持時間:</translation>
    </message>
    <message>
        <source>开启激光</source>
        <translation>開啟雷射</translation>
    </message>
    <message>
        <source>关闭激光</source>
        <translation>關閉雷射</translation>
    </message>
    <message>
        <source>保持激光</source>
        <translation>保持雷射</translation>
    </message>
    <message>
        <source>关闭红光</source>
        <translation>關閉紅光</translation>
    </message>
    <message>
        <source>开启红光</source>
        <translation>開啟紅光</translation>
    </message>
    <message>
        <source>是否启用停止加工端口 </source>
        <translation>是否啟用停止加工埠 </translation>
    </message>
    <message>
        <source>停止加工输入端口</source>
        <translation>停止加工輸入埠</translation>
    </message>
    <message>
        <source>是否启用周期输出端口 </source>
        <translation>是否啟用週期輸出埠 </translation>
    </message>
    <message>
        <source>周期输出端口</source>
        <translation>週期輸出埠</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>埠</translation>
    </message>
    <message>
        <source>周期(s)</source>
        <translation>週期(s)</translation>
    </message>
    <message>
        <source>持续时间(s)</source>
        <translation>持續時間(s)</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>套用</translation>
    </message>
</context>
<context>
    <name>MarkSettingDialog</name>
    <message>
        <source>高级标刻参数</source>
        <translation>進階標刻參數</translation>
    </message>
    <message>
        <source>振镜参数</source>
        <translation>振鏡參數</translation>
    </message>
    <message>
        <source>跳转速度</source>
        <translation>跳轉速度</translation>
    </message>
    <message>
        <source>最大跳转延时</source>
        <translation>最大跳轉延時</translation>
    </message>
    <message>
        <source>最小跳转延时</source>
        <translation>最小跳轉延時</translation>
    </message>
    <message>
        <source>最大跳转长度极限</source>
        <translation>最大跳轉長度極限</translation>
    </message>
    <message>
        <source>激光填充优化</source>
        <translation>雷射填充最佳化</translation>
    </message>
    <message>
        <source>PSO参数</source>
        <translation>PSO參數</translation>
    </message>
    <message>
        <source>首脉冲高电平</source>
        <translation>首脈衝高電平</translation>
    </message>
    <message>
        <source>首脉冲延时</source>
        <translation>首脈衝延時</translation>
    </message>
    <message>
        <source>脉冲低电平</source>
        <translation>脈衝低電平</translation>
    </message>
    <message>
        <source>首脉冲低电平</source>
        <translation>首脈衝低電平</translation>
    </message>
    <message>
        <source>脉冲高电平</source>
        <translation>脈衝高電平</translation>
    </message>
    <message>
        <source>间距</source>
        <translation>間距</translation>
    </message>
    <message>
        <source>启用PSO</source>
        <translation>啟用PSO</translation>
    </message>
    <message>
        <source>切割参数</source>
        <translation>切割參數</translation>
    </message>
    <message>
        <source>进给高度:</source>
        <translation>進給高度:</translation>
    </message>
    <message>
        <source>直线加速度:</source>
        <translation>直線加速度:</translation>
    </message>
    <message>
        <source>线宽:</source>
        <translation>線寬:</translation>
    </message>
    <message>
        <source>振镜范围Y:</source>
        <translation>振鏡範圍Y:</translation>
    </message>
    <message>
        <source>分块高度:</source>
        <translation>分塊高度:</translation>
    </message>
    <message>
        <source>加工次数:</source>
        <translation>加工次數:</translation>
    </message>
    <message>
        <source>转弯加速度:</source>
        <translation>轉彎加速度:</translation>
    </message>
    <message>
        <source>图形跳转速度:</source>
        <translation>圖形跳轉速度:</translation>
    </message>
    <message>
        <source>画圆间距:</source>
        <translation>畫圓間距:</translation>
    </message>
    <message>
        <source>获取数据</source>
        <translation>讀取資料</translation>
    </message>
    <message>
        <source>Z轴焦点:</source>
        <translation>Z軸焦點:</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>讀取</translation>
    </message>
    <message>
        <source>目标速度:</source>
        <translation>目標速度:</translation>
    </message>
    <message>
        <source>振镜范围X:</source>
        <translation>振鏡範圍X:</translation>
    </message>
    <message>
        <source>分块宽度:</source>
        <translation>分塊寬度:</translation>
    </message>
    <message>
        <source>数据规划</source>
        <translation>資料規劃</translation>
    </message>
    <message>
        <source>使用分块加工</source>
        <translation>使用分塊加工</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>MarkingDialog</name>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>标刻中</source>
        <translation>標刻中</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>当前图形加工完成将暂停</source>
        <translation>目前圖形加工完成後將暫停</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>已完成 %1 / %2</source>
        <translation>已完成 %1 / %2</translation>
    </message>
    <message>
        <source>已完成 %1</source>
        <translation>已完成 %1</translation>
    </message>
    <message>
        <source>用时 %1</source>
        <translation>用時 %1</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>正在加工!请勿输入开始加工信号</source>
        <translation>正在加工!請勿輸入開始加工信號</translation>
    </message>
    <message>
        <source>没有加工数据</source>
        <translation>沒有加工數據</translation>
    </message>
    <message>
        <source>超出切割范围</source>
        <translation>超出切割範圍</translation>
    </message>
    <message>
        <source>抓靶失败,本次不加工</source>
        <translation>抓靶失敗,本次不加工</translation>
    </message>
    <message>
        <source>第一张卡未连接，不创建飞行驱动</source>
        <translation>第一張卡未連接，不創建飛行驅動</translation>
    </message>
    <message>
        <source>连接失败！</source>
        <translation>連接失敗！</translation>
    </message>
    <message>
        <source>板卡1未连接, 坐标系未定义</source>
        <translation>板卡1未連接, 座標系未定義</translation>
    </message>
    <message>
        <source>板卡1未连接</source>
        <translation>板卡1未連接</translation>
    </message>
    <message>
        <source>Z轴回零超时...</source>
        <translation>Z軸回零超時...</translation>
    </message>
    <message>
        <source>回零开始....</source>
        <translation>回零開始....</translation>
    </message>
    <message>
        <source>Z轴回零失败！</source>
        <translation>Z軸回零失敗！</translation>
    </message>
    <message>
        <source>XY轴回零失败！</source>
        <translation>XY軸回零失敗！</translation>
    </message>
    <message>
        <source>回零超时...</source>
        <translation>回零超時...</translation>
    </message>
    <message>
        <source>卡1未连接, 不设置零点</source>
        <translation>卡1未連接, 不設置零點</translation>
    </message>
    <message>
        <source>QCW150 连接失败 </source>
        <translation>QCW150 連接失敗 </translation>
    </message>
    <message>
        <source>卡一 轴数据读取异常!</source>
        <translation>卡一 軸數據讀取異常!</translation>
    </message>
    <message>
        <source>卡二 轴数据读取异常!</source>
        <translation>卡二 軸數據讀取異常!</translation>
    </message>
    <message>
        <source>平台轴到负极限超时...</source>
        <translation>平台軸到負極限超時...</translation>
    </message>
    <message>
        <source>XY轴回零超时...</source>
        <translation>XY軸回零超時...</translation>
    </message>
    <message>
        <source>板卡未连接, 不能试刻</source>
        <translation>板卡未連接, 不能試刻</translation>
    </message>
    <message>
        <source>轴位置读取失败, 不设置零点</source>
        <translation>軸位置讀取失敗, 不設置零點</translation>
    </message>
    <message>
        <source>开始钻孔,加工孔数： %1</source>
        <translation>開始鑽孔,加工孔數： %1</translation>
    </message>
    <message>
        <source>XY移动 %1 %2</source>
        <translation>XY移動 %1 %2</translation>
    </message>
    <message>
        <source>加工完成 %1 %2</source>
        <translation>加工完成 %1 %2</translation>
    </message>
    <message>
        <source>头 %1 加工完成...</source>
        <translation>頭 %1 加工完成...</translation>
    </message>
    <message>
        <source>头 %1 加工完成</source>
        <translation>頭 %1 加工完成</translation>
    </message>
    <message>
        <source>头 %1 加工完成第 %2 次加工</source>
        <translation>頭 %1 加工完成第 %2 次加工</translation>
    </message>
    <message>
        <source>头 %1 加工完成第 %2 次抬升</source>
        <translation>頭 %1 加工完成第 %2 次抬升</translation>
    </message>
    <message>
        <source>钻孔参数无效: %1</source>
        <translation>鑽孔參數無效: %1</translation>
    </message>
    <message>
        <source>加工未完成, 未加工的阵列单元: %1</source>
        <translation>加工未完成, 未加工的陣列單元: %1</translation>
    </message>
    <message>
        <source>管理加工线程执行结束 %1</source>
        <translation>管理加工線程執行結束 %1</translation>
    </message>
    <message>
        <source>加工结束后发信号 %1</source>
        <translation>加工結束後發信號 %1</translation>
    </message>
    <message>
        <source>加工结束后发信号2 %1</source>
        <translation>加工結束後發信號2 %1</translation>
    </message>
    <message>
        <source>Mcc命令 -&gt; %1</source>
        <translation>Mcc命令 -&gt; %1</translation>
    </message>
    <message>
        <source>Mcc回应 &lt;= %1</source>
        <translation>Mcc回應 &lt;= %1</translation>
    </message>
    <message>
        <source>X Y均往负限位走: %1</source>
        <translation>X Y均往負限位走: %1</translation>
    </message>
    <message>
        <source>轴: %1 开始回零</source>
        <translation>軸: %1 開始回零</translation>
    </message>
    <message>
        <source>设置零点后: %1 %2</source>
        <translation>設置零點後: %1 %2</translation>
    </message>
    <message>
        <source>输入端口%1: %2</source>
        <translation>輸入端口%1: %2</translation>
    </message>
    <message>
        <source>打开文件%1</source>
        <translation>打開文件%1</translation>
    </message>
    <message>
        <source>设置文件无法写入: %1 (%2)</source>
        <translation>設置文件無法寫入: %1 (%2)</translation>
    </message>
    <message>
        <source>曲线文件无法写入: %1 (%2)</source>
        <translation>曲線文件無法寫入: %1 (%2)</translation>
    </message>
    <message>
        <source>参数保存成功</source>
        <translation>參數保存成功</translation>
    </message>
    <message>
        <source>自动振镜校正参数保存成功</source>
        <translation>自動振鏡校正參數保存成功</translation>
    </message>
    <message>
        <source>开始启动加工线程...</source>
        <translation>開始啟動加工線程...</translation>
    </message>
    <message>
        <source>启动 DrillOneEntThread::run()</source>
        <translation>啟動 DrillOneEntThread::run()</translation>
    </message>
    <message>
        <source>模式一 振镜加工</source>
        <translation>模式一 振鏡加工</translation>
    </message>
    <message>
        <source>普通加工</source>
        <translation>普通加工</translation>
    </message>
    <message>
        <source>平台到位，允许加工</source>
        <translation>平台到位，允許加工</translation>
    </message>
    <message>
        <source>等待加工结束...</source>
        <translation>等待加工結束...</translation>
    </message>
    <message>
        <source>钻孔结束</source>
        <translation>鑽孔結束</translation>
    </message>
    <message>
        <source>执行振镜回零</source>
        <translation>執行振鏡回零</translation>
    </message>
    <message>
        <source>清理加工线程</source>
        <translation>清理加工線程</translation>
    </message>
    <message>
        <source>停止轴动作</source>
        <translation>停止軸動作</translation>
    </message>
    <message>
        <source>未启用双驱</source>
        <translation>未啟用雙驅</translation>
    </message>
    <message>
        <source>Z轴:开始回零</source>
        <translation>Z軸:開始回零</translation>
    </message>
    <message>
        <source>XY轴:开始回零</source>
        <translation>XY軸:開始回零</translation>
    </message>
    <message>
        <source>打开文件失败</source>
        <translation>打開文件失敗</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation>保存文件失敗</translation>
    </message>
    <message>
        <source>开始加工第 %1 个图形... %2</source>
        <translation>開始加工第 %1 個圖形... %2</translation>
    </message>
    <message>
        <source>移动平台到第 %1 个图形...</source>
        <translation>移動平台到第 %1 個圖形...</translation>
    </message>
    <message>
        <source>设置轴速度 %1 %2 %3</source>
        <translation>設置軸速度 %1 %2 %3</translation>
    </message>
    <message>
        <source>工位 %1 的抓靶偏移数据: %2 , %3 %4</source>
        <translation>工位 %1 的抓靶偏移數據: %2 , %3 %4</translation>
    </message>
    <message>
        <source>去加工起始点的速度: %1</source>
        <translation>去加工起始點的速度: %1</translation>
    </message>
    <message>
        <source>等待Z %1 到加工起始点: %2</source>
        <translation>等待Z %1 到加工起始點: %2</translation>
    </message>
    <message>
        <source>头 %1 开始第 %2 次加工...</source>
        <translation>頭 %1 開始第 %2 次加工...</translation>
    </message>
    <message>
        <source>单次时间： %1 加工数： %2 总时间： %3</source>
        <translation>單次時間： %1 加工數： %2 總時間： %3</translation>
    </message>
    <message>
        <source>开始出光: %1 指令条数, %2</source>
        <translation>開始出光: %1 指令條數, %2</translation>
    </message>
    <message>
        <source>文件&quot;%1&quot;不存在</source>
        <translation>文件&quot;%1&quot;不存在</translation>
    </message>
    <message>
        <source>流水线加工...</source>
        <translation>流水線加工...</translation>
    </message>
    <message>
        <source>振镜模式加工中...</source>
        <translation>振鏡模式加工中...</translation>
    </message>
    <message>
        <source>电机-振镜模式加工中...</source>
        <translation>電機-振鏡模式加工中...</translation>
    </message>
    <message>
        <source>加工结束，正在回到下料位</source>
        <translation>加工結束，正在回到下料位</translation>
    </message>
    <message>
        <source>下料位已到达</source>
        <translation>下料位已到達</translation>
    </message>
    <message>
        <source>XYZ正在移动到指定位置</source>
        <translation>XYZ正在移動到指定位置</translation>
    </message>
    <message>
        <source>XYZ已到达到指定位置</source>
        <translation>XYZ已到達到指定位置</translation>
    </message>
    <message>
        <source>加工开启吹气</source>
        <translation>加工開啟吹氣</translation>
    </message>
    <message>
        <source>加工开始吹气</source>
        <translation>加工開始吹氣</translation>
    </message>
    <message>
        <source>加工结束后停止吹气</source>
        <translation>加工結束後停止吹氣</translation>
    </message>
    <message>
        <source>XYZ移动到起始点</source>
        <translation>XYZ移動到起始點</translation>
    </message>
    <message>
        <source>处理图形...</source>
        <translation>處理圖形...</translation>
    </message>
    <message>
        <source>处理图形结束...</source>
        <translation>處理圖形結束...</translation>
    </message>
    <message>
        <source>加工完成!</source>
        <translation>加工完成!</translation>
    </message>
    <message>
        <source>轴已全部到位退出</source>
        <translation>軸已全部到位退出</translation>
    </message>
    <message>
        <source>停止加工退出,轴未全部就位</source>
        <translation>停止加工退出,軸未全部就位</translation>
    </message>
    <message>
        <source>振镜数据发送失败</source>
        <translation>振鏡數據發送失敗</translation>
    </message>
    <message>
        <source>没有加工对象</source>
        <translation>沒有加工對象</translation>
    </message>
    <message>
        <source>运动程序下载失败!</source>
        <translation>運動程序下載失敗!</translation>
    </message>
    <message>
        <source>mark点数量不对，请重新设置!</source>
        <translation>mark點數量不對，請重新設置!</translation>
    </message>
    <message>
        <source>当前图形的图层是: %1</source>
        <translation>當前圖形的圖層是: %1</translation>
    </message>
    <message>
        <source>加工至: %1 次，停止加工</source>
        <translation>加工至: %1 次，停止加工</translation>
    </message>
    <message>
        <source>图形序号: %1 ,图层: %2 不加工</source>
        <translation>圖形序號: %1 ,圖層: %2 不加工</translation>
    </message>
    <message>
        <source>加工线程运行中, 不能启动: %1</source>
        <translation>加工線程運行中, 不能啟動: %1</translation>
    </message>
    <message>
        <source>等待超时: %1</source>
        <translation>等待超時: %1</translation>
    </message>
    <message>
        <source>发送失败, 卡%1</source>
        <translation>發送失敗, 卡%1</translation>
    </message>
    <message>
        <source>层%1频率无效, 不写激光时序</source>
        <translation>層%1頻率無效, 不寫激光時序</translation>
    </message>
    <message>
        <source>层%1频率无效, 不写跳转功率</source>
        <translation>層%1頻率無效, 不寫跳轉功率</translation>
    </message>
    <message>
        <source>层%1没有速度曲线, 不加工该图形</source>
        <translation>層%1沒有速度曲線, 不加工該圖形</translation>
    </message>
    <message>
        <source>第 %1 mark点识别失败</source>
        <translation>第 %1 mark點識別失敗</translation>
    </message>
    <message>
        <source>循环加工前i: %1</source>
        <translation>循環加工前i: %1</translation>
    </message>
    <message>
        <source>连续加工后i: %1</source>
        <translation>連續加工後i: %1</translation>
    </message>
    <message>
        <source>未知的加工类型, 不加工: %1</source>
        <translation>未知的加工類型, 不加工: %1</translation>
    </message>
    <message>
        <source>加工线程未在%1ms内结束</source>
        <translation>加工線程未在%1ms內結束</translation>
    </message>
    <message>
        <source>PLC 连接失败 (%1:%2): %3</source>
        <translation>PLC 連接失敗 (%1:%2): %3</translation>
    </message>
    <message>
        <source>PLC 连接中断, 命令未能发出: %1</source>
        <translation>PLC 連接中斷, 命令未能發出: %1</translation>
    </message>
    <message>
        <source>PLC 无回复 (%1 ms): %2</source>
        <translation>PLC 無回覆 (%1 ms): %2</translation>
    </message>
    <message>
        <source>PLC 回复缺少结束符(CR): %1 (命令: %2)</source>
        <translation>PLC 回覆缺少結束符(CR): %1 (命令: %2)</translation>
    </message>
    <message>
        <source>PLC 连接中断, 等待回复时断开: %1</source>
        <translation>PLC 連接中斷, 等待回覆時斷開: %1</translation>
    </message>
    <message>
        <source>PLC 返回错误响应, 错误代码 %1: %2</source>
        <translation>PLC 返回錯誤響應, 錯誤代碼 %1: %2</translation>
    </message>
    <message>
        <source>PLC 回复格式错误: %1</source>
        <translation>PLC 回覆格式錯誤: %1</translation>
    </message>
    <message>
        <source>PLC 回复校验码(BCC)错误, 应为 %1, 收到 %2: %3</source>
        <translation>PLC 回覆校驗碼(BCC)錯誤, 應為 %1, 收到 %2: %3</translation>
    </message>
    <message>
        <source>PLC 回复不属于此命令: %1</source>
        <translation>PLC 回覆不屬於此命令: %1</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_qc上传成功, HTTP状态 %1, 回复: %2</source>
        <translation>3.Trace鐳碼_vb_bc_qc上傳成功, HTTP狀態 %1, 回覆: %2</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_le上传成功, HTTP状态 %1, 回复: %2</source>
        <translation>3.Trace鐳碼_vb_bc_le上傳成功, HTTP狀態 %1, 回覆: %2</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_qc上传失败: %1, HTTP状态 %2, 回复: %3</source>
        <translation>3.Trace鐳碼_vb_bc_qc上傳失敗: %1, HTTP狀態 %2, 回覆: %3</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_le上传失败: %1, HTTP状态 %2, 回复: %3</source>
        <translation>3.Trace鐳碼_vb_bc_le上傳失敗: %1, HTTP狀態 %2, 回覆: %3</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_qc上传超时 (%1 ms)</source>
        <translation>3.Trace鐳碼_vb_bc_qc上傳逾時 (%1 ms)</translation>
    </message>
    <message>
        <source>3.Trace镭码_vb_bc_le上传超时 (%1 ms)</source>
        <translation>3.Trace鐳碼_vb_bc_le上傳逾時 (%1 ms)</translation>
    </message>
    <message>
        <source>5、卡站接口请求失败: %1, HTTP状态 %2, 回复: %3</source>
        <translation>5、卡站介面請求失敗: %1, HTTP狀態 %2, 回覆: %3</translation>
    </message>
    <message>
        <source>5、卡站接口请求超时 (%1 ms)</source>
        <translation>5、卡站介面請求逾時 (%1 ms)</translation>
    </message>
    <message>
        <source>Trace上传失败, %1 条记录等待重传: %2</source>
        <translation>Trace上傳失敗, %1 條記錄等待重傳: %2</translation>
    </message>
    <message>
        <source>等待上传的Trace记录过多, 丢弃最早的一条: %1</source>
        <translation>等待上傳的Trace記錄過多, 丟棄最早的一條: %1</translation>
    </message>
    <message>
        <source>绘图文件已损坏: 声明的长度超出文件内容 (%1 字节)</source>
        <translation>繪圖檔案已損壞: 聲明的長度超出檔案內容 (%1 位元組)</translation>
    </message>
    <message>
        <source>参数编辑密码未设置</source>
        <translation>參數編輯密碼未設置</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>板卡%1已连接</source>
        <translation>板卡%1已連接</translation>
    </message>
    <message>
        <source>板卡%1未连接</source>
        <translation>板卡%1未連接</translation>
    </message>
    <message>
        <source>负极限检测结束</source>
        <translation>負極限檢測結束</translation>
    </message>
    <message>
        <source>开始回零</source>
        <translation>開始回零</translation>
    </message>
    <message>
        <source>停止回零</source>
        <translation>停止回零</translation>
    </message>
    <message>
        <source>全部轴回零完成!</source>
        <translation>全部軸回零完成!</translation>
    </message>
    <message>
        <source>正在回零, 不再启动</source>
        <translation>正在回零, 不再啟動</translation>
    </message>
    <message>
        <source>当前已在机械零位状态</source>
        <translation>當前已在機械零位狀態</translation>
    </message>
    <message>
        <source>启用双驱</source>
        <translation>啟用雙驅</translation>
    </message>
    <message>
        <source>移动到所选图形中心</source>
        <translation>移動到所選圖形中心</translation>
    </message>
    <message>
        <source>移动所选图形到平台位置</source>
        <translation>移動所選圖形到平台位置</translation>
    </message>
    <message>
        <source>设置零点</source>
        <translation>設定零點</translation>
    </message>
    <message>
        <source>当前平台是 1</source>
        <translation>當前平台是 1</translation>
    </message>
    <message>
        <source>当前平台是2</source>
        <translation>當前平台是2</translation>
    </message>
    <message>
        <source>轴号选择错误!</source>
        <translation>軸號選擇錯誤!</translation>
    </message>
    <message>
        <source>试刻...</source>
        <translation>試刻...</translation>
    </message>
    <message>
        <source>停止...</source>
        <translation>停止...</translation>
    </message>
    <message>
        <source>准备重连相机</source>
        <translation>準備重連相機</translation>
    </message>
    <message>
        <source>重连成功!</source>
        <translation>重連成功!</translation>
    </message>
    <message>
        <source>重连失败!</source>
        <translation>重連失敗!</translation>
    </message>
    <message>
        <source>参数验证通过</source>
        <translation>參數驗證通過</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>密碼錯誤</translation>
    </message>
    <message>
        <source>阵列加工参数保存完成</source>
        <translation>陣列加工參數儲存完成</translation>
    </message>
    <message>
        <source>需重启生效</source>
        <translation>需重啟生效</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>儲存失敗</translation>
    </message>
    <message>
        <source>卡%1的通讯地址无效, 不连接: %2:%3</source>
        <translation>卡%1的通訊位址無效, 不連接: %2:%3</translation>
    </message>
    <message>
        <source>%1: 板卡%2未连接, 不移动</source>
        <translation>%1: 板卡%2未連接, 不移動</translation>
    </message>
    <message>
        <source>%1: 目标位置超出范围: %2</source>
        <translation>%1: 目標位置超出範圍: %2</translation>
    </message>
    <message>
        <source>板卡%1未执行: %2</source>
        <translation>板卡%1未執行: %2</translation>
    </message>
    <message>
        <source>removeZ: 未配置Z轴(序号%1), 不发送</source>
        <translation>removeZ: 未配置Z軸(序號%1), 不傳送</translation>
    </message>
    <message>
        <source>removeZ: 板卡%1未连接</source>
        <translation>removeZ: 板卡%1未連接</translation>
    </message>
    <message>
        <source>轴%1回零超时...</source>
        <translation>軸%1回零逾時...</translation>
    </message>
    <message>
        <source>轴号有误!: %1</source>
        <translation>軸號有誤!: %1</translation>
    </message>
    <message>
        <source>轴%1目标超出范围: %2</source>
        <translation>軸%1目標超出範圍: %2</translation>
    </message>
    <message>
        <source>X轴有误!: %1</source>
        <translation>X軸有誤!: %1</translation>
    </message>
    <message>
        <source>Y轴有误!: %1</source>
        <translation>Y軸有誤!: %1</translation>
    </message>
    <message>
        <source>XY目标超出范围: %1, %2</source>
        <translation>XY目標超出範圍: %1, %2</translation>
    </message>
    <message>
        <source>X轴动命令:%1</source>
        <translation>X軸動命令:%1</translation>
    </message>
    <message>
        <source>Y轴动命令:%1</source>
        <translation>Y軸動命令:%1</translation>
    </message>
    <message>
        <source>平台%1无零点, 不设置零点</source>
        <translation>平台%1無零點, 不設定零點</translation>
    </message>
    <message>
        <source>得到的状态: %1</source>
        <translation>得到的狀態: %1</translation>
    </message>
    <message>
        <source>设置的输出信号: %1</source>
        <translation>設定的輸出訊號: %1</translation>
    </message>
    <message>
        <source>当前选择轴:%1</source>
        <translation>當前選擇軸:%1</translation>
    </message>
    <message>
        <source>图像大小: %1 %2</source>
        <translation>圖像大小: %1 %2</translation>
    </message>
    <message>
        <source> 显示错误或日志记录</source>
        <translation> 顯示錯誤或日誌記錄</translation>
    </message>
    <message>
        <source>1  非填充图形等待缓冲区执行结束</source>
        <translation>1  非填充圖形等待緩衝區執行結束</translation>
    </message>
    <message>
        <source>2个mark点，可确定平移旋转</source>
        <translation>2個mark點，可確定平移旋轉</translation>
    </message>
    <message>
        <source>3.Trace读码_vb_bc_qc:无效的JSON响应数据</source>
        <translation>3.Trace讀碼_vb_bc_qc:無效的JSON回應資料</translation>
    </message>
    <message>
        <source>3.Trace读码_vb_bc_qc回复为空</source>
        <translation>3.Trace讀碼_vb_bc_qc回覆為空</translation>
    </message>
    <message>
        <source>4个mark点，可确定平移旋转（四个顶点）</source>
        <translation>4個mark點，可確定平移旋轉（四個頂點）</translation>
    </message>
    <message>
        <source>5、Trace卡站接口:无效的JSON响应数据</source>
        <translation>5、Trace卡站介面:無效的JSON回應資料</translation>
    </message>
    <message>
        <source>5、Trace卡站接口:无效的after响应数据</source>
        <translation>5、Trace卡站介面:無效的after回應資料</translation>
    </message>
    <message>
        <source>5、卡站接口回复为空</source>
        <translation>5、卡站介面回覆為空</translation>
    </message>
    <message>
        <source>8个mark点，可确定平移旋转（一条边2个mark点）</source>
        <translation>8個mark點，可確定平移旋轉（一條邊2個mark點）</translation>
    </message>
    <message>
        <source>MR_TraceCheck 数据格式不是1个不正确</source>
        <translation>MR_TraceCheck 資料格式不是1個不正確</translation>
    </message>
    <message>
        <source>Mark点未全部识别, 不应用结果</source>
        <translation>Mark點未全部識別, 不套用結果</translation>
    </message>
    <message>
        <source>PLC 连接异常!</source>
        <translation>PLC 連線異常!</translation>
    </message>
    <message>
        <source>PLCTcpSocket 服务器有反应</source>
        <translation>PLCTcpSocket 伺服器有反應</translation>
    </message>
    <message>
        <source>PLC请求停止, 停止加工</source>
        <translation>PLC請求停止, 停止加工</translation>
    </message>
    <message>
        <source>QCW150 连接成功 </source>
        <translation>QCW150 連線成功 </translation>
    </message>
    <message>
        <source>Trace数据保存成功</source>
        <translation>Trace資料儲存成功</translation>
    </message>
    <message>
        <source>Z1开始抬升</source>
        <translation>Z1開始抬升</translation>
    </message>
    <message>
        <source>Z3开始抬升</source>
        <translation>Z3開始抬升</translation>
    </message>
    <message>
        <source>Z轴回起始点</source>
        <translation>Z軸回起始點</translation>
    </message>
    <message>
        <source>Z轴开始等待缓冲区是否结束</source>
        <translation>Z軸開始等待緩衝區是否結束</translation>
    </message>
    <message>
        <source>Z轴未到清晰位置, 停止抓靶</source>
        <translation>Z軸未到清晰位置, 停止抓靶</translation>
    </message>
    <message>
        <source>Z轴跟随线程运行中</source>
        <translation>Z軸跟隨執行緒執行中</translation>
    </message>
    <message>
        <source>[ERROR]GMBUF FULL: 缓冲区长时间未下降</source>
        <translation>[ERROR]GMBUF FULL: 緩衝區長時間未下降</translation>
    </message>
    <message>
        <source>mark偏移识别失败</source>
        <translation>mark偏移識別失敗</translation>
    </message>
    <message>
        <source>mark点不存在!</source>
        <translation>mark點不存在!</translation>
    </message>
    <message>
        <source>mark点数量过少，无法识别</source>
        <translation>mark點數量過少，無法識別</translation>
    </message>
    <message>
        <source>seekTargetPlat1 f返回 false</source>
        <translation>seekTargetPlat1 f返回 false</translation>
    </message>
    <message>
        <source>sendGmCnc 缓冲区未执行完</source>
        <translation>sendGmCnc 緩衝區未執行完</translation>
    </message>
    <message>
        <source>setDstPolygonInfo 中平台无效</source>
        <translation>setDstPolygonInfo 中平台無效</translation>
    </message>
    <message>
        <source>setQTransform 中平台无效</source>
        <translation>setQTransform 中平台無效</translation>
    </message>
    <message>
        <source>users.init 不完整，改为输入初始密码</source>
        <translation>users.init 不完整，改為輸入初始密碼</translation>
    </message>
    <message>
        <source>workOffset.ini 保存失败</source>
        <translation>workOffset.ini 儲存失敗</translation>
    </message>
    <message>
        <source>一个mark点，仅计算平移值</source>
        <translation>一個mark點，僅計算平移值</translation>
    </message>
    <message>
        <source>不上传</source>
        <translation>不上傳</translation>
    </message>
    <message>
        <source>不出光计算当前列表</source>
        <translation>不出光計算當前列表</translation>
    </message>
    <message>
        <source>不回零....</source>
        <translation>不回零....</translation>
    </message>
    <message>
        <source>不能全为空格</source>
        <translation>不能全為空格</translation>
    </message>
    <message>
        <source>专门检测线程启动</source>
        <translation>專門檢測執行緒啟動</translation>
    </message>
    <message>
        <source>两个缓冲区同时执行end</source>
        <translation>兩個緩衝區同時執行end</translation>
    </message>
    <message>
        <source>主动停止加工线程...判断结束</source>
        <translation>主動停止加工執行緒...判斷結束</translation>
    </message>
    <message>
        <source>主动停止加工线程111</source>
        <translation>主動停止加工執行緒111</translation>
    </message>
    <message>
        <source>九点测试...</source>
        <translation>九點測試...</translation>
    </message>
    <message>
        <source>仍不启用PLC</source>
        <translation>仍不啟用PLC</translation>
    </message>
    <message>
        <source>仿射变换估计失败</source>
        <translation>仿射變換估計失敗</translation>
    </message>
    <message>
        <source>保存失败!</source>
        <translation>儲存失敗!</translation>
    </message>
    <message>
        <source>保存成功!</source>
        <translation>儲存成功!</translation>
    </message>
    <message>
        <source>保存的mark点模板信息:</source>
        <translation>儲存的mark點模板資訊:</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>停止信号 结束</source>
        <translation>停止訊號 結束</translation>
    </message>
    <message>
        <source>停止飞行线程，停止规划...</source>
        <translation>停止飛行執行緒，停止規劃...</translation>
    </message>
    <message>
        <source>像素比计算失败: 移动距离为0</source>
        <translation>像素比計算失敗: 移動距離為0</translation>
    </message>
    <message>
        <source>关闭4个缓冲区</source>
        <translation>關閉4個緩衝區</translation>
    </message>
    <message>
        <source>关闭缓冲区1</source>
        <translation>關閉緩衝區1</translation>
    </message>
    <message>
        <source>关闭缓冲区2</source>
        <translation>關閉緩衝區2</translation>
    </message>
    <message>
        <source>其他流程</source>
        <translation>其他流程</translation>
    </message>
    <message>
        <source>准备清洁流程</source>
        <translation>準備清潔流程</translation>
    </message>
    <message>
        <source>分析是否加工 平台 有误</source>
        <translation>分析是否加工 平台 有誤</translation>
    </message>
    <message>
        <source>创建ini数据</source>
        <translation>建立ini資料</translation>
    </message>
    <message>
        <source>初始化ImagingCamera驱动库失败！</source>
        <translation>初始化ImagingCamera驅動庫失敗！</translation>
    </message>
    <message>
        <source>加工</source>
        <translation>加工</translation>
    </message>
    <message>
        <source>加工进行中, 不能再次启动</source>
        <translation>加工進行中, 不能再次啟動</translation>
    </message>
    <message>
        <source>加载MVCameraControl.dll失败</source>
        <translation>載入MVCameraControl.dll失敗</translation>
    </message>
    <message>
        <source>动态Z轴测试启动加工</source>
        <translation>動態Z軸測試啟動加工</translation>
    </message>
    <message>
        <source>半沉孔情况</source>
        <translation>半沉孔情況</translation>
    </message>
    <message>
        <source>卡1上传数据为空</source>
        <translation>卡1上傳資料為空</translation>
    </message>
    <message>
        <source>取走料片，等待重新抓靶</source>
        <translation>取走料片，等待重新抓靶</translation>
    </message>
    <message>
        <source>向csv添加数据</source>
        <translation>向csv新增資料</translation>
    </message>
    <message>
        <source>启动二维飞行失败！</source>
        <translation>啟動二維飛行失敗！</translation>
    </message>
    <message>
        <source>启动回零</source>
        <translation>啟動回零</translation>
    </message>
    <message>
        <source>启动振镜校正</source>
        <translation>啟動振鏡校正</translation>
    </message>
    <message>
        <source>启动线程成功</source>
        <translation>啟動執行緒成功</translation>
    </message>
    <message>
        <source>启动飞行加工</source>
        <translation>啟動飛行加工</translation>
    </message>
    <message>
        <source>四个工位抓靶完成!</source>
        <translation>四個工位抓靶完成!</translation>
    </message>
    <message>
        <source>四边交点计算失败</source>
        <translation>四邊交點計算失敗</translation>
    </message>
    <message>
        <source>回型填充加工</source>
        <translation>回型填充加工</translation>
    </message>
    <message>
        <source>回型填充加工 模式一</source>
        <translation>回型填充加工 模式一</translation>
    </message>
    <message>
        <source>图标主题 breeze 不可用</source>
        <translation>圖示主題 breeze 不可用</translation>
    </message>
    <message>
        <source>图片没有可加工的像素</source>
        <translation>圖片沒有可加工的像素</translation>
    </message>
    <message>
        <source>填充加工</source>
        <translation>填充加工</translation>
    </message>
    <message>
        <source>外部视觉标定结束</source>
        <translation>外部視覺標定結束</translation>
    </message>
    <message>
        <source>外部视觉连接异常,重新连接...</source>
        <translation>外部視覺連線異常,重新連線...</translation>
    </message>
    <message>
        <source>外部视觉通讯失败</source>
        <translation>外部視覺通訊失敗</translation>
    </message>
    <message>
        <source>字体加载失败</source>
        <translation>字型載入失敗</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>定位点共线，无法计算变换</source>
        <translation>定位點共線，無法計算變換</translation>
    </message>
    <message>
        <source>已到下料位</source>
        <translation>已到下料位</translation>
    </message>
    <message>
        <source>已到清洁位位</source>
        <translation>已到清潔位位</translation>
    </message>
    <message>
        <source>已到清洁起点位</source>
        <translation>已到清潔起點位</translation>
    </message>
    <message>
        <source>已到达下料位</source>
        <translation>已到達下料位</translation>
    </message>
    <message>
        <source>平台XY移动失败</source>
        <translation>平台XY移動失敗</translation>
    </message>
    <message>
        <source>平台二终止抓靶</source>
        <translation>平台二終止抓靶</translation>
    </message>
    <message>
        <source>开启下料流程</source>
        <translation>開啟下料流程</translation>
    </message>
    <message>
        <source>开始启动加工Z轴</source>
        <translation>開始啟動加工Z軸</translation>
    </message>
    <message>
        <source>开始平台二抓靶</source>
        <translation>開始平台二抓靶</translation>
    </message>
    <message>
        <source>开始执行mark自动测试</source>
        <translation>開始執行mark自動測試</translation>
    </message>
    <message>
        <source>开始抽废料流程</source>
        <translation>開始抽廢料流程</translation>
    </message>
    <message>
        <source>开始试刻...</source>
        <translation>開始試刻...</translation>
    </message>
    <message>
        <source>异常停止,重新启用PLC</source>
        <translation>異常停止,重新啟用PLC</translation>
    </message>
    <message>
        <source>当前模式: 大圆模式</source>
        <translation>當前模式: 大圓模式</translation>
    </message>
    <message>
        <source>当前模式: 小圆模式</source>
        <translation>當前模式: 小圓模式</translation>
    </message>
    <message>
        <source>当前环类填充模式</source>
        <translation>當前環類填充模式</translation>
    </message>
    <message>
        <source>急停中</source>
        <translation>急停中</translation>
    </message>
    <message>
        <source>打开code.csv失败</source>
        <translation>開啟code.csv失敗</translation>
    </message>
    <message>
        <source>打开振镜缓冲区</source>
        <translation>開啟振鏡緩衝區</translation>
    </message>
    <message>
        <source>打开缓冲区1</source>
        <translation>開啟緩衝區1</translation>
    </message>
    <message>
        <source>执行写入参数:</source>
        <translation>執行寫入參數:</translation>
    </message>
    <message>
        <source>执行四个缓冲区</source>
        <translation>執行四個緩衝區</translation>
    </message>
    <message>
        <source>执行振镜回中心点</source>
        <translation>執行振鏡回中心點</translation>
    </message>
    <message>
        <source>执行校正结束</source>
        <translation>執行校正結束</translation>
    </message>
    <message>
        <source>抓靶</source>
        <translation>抓靶</translation>
    </message>
    <message>
        <source>抓靶成功</source>
        <translation>抓靶成功</translation>
    </message>
    <message>
        <source>抽废料动作结束</source>
        <translation>抽廢料動作結束</translation>
    </message>
    <message>
        <source>振镜坐标系方向测试</source>
        <translation>振鏡座標系方向測試</translation>
    </message>
    <message>
        <source>振镜方向测试结束</source>
        <translation>振鏡方向測試結束</translation>
    </message>
    <message>
        <source>振镜校正移动失败,板卡未连接</source>
        <translation>振鏡校正移動失敗,板卡未連接</translation>
    </message>
    <message>
        <source>振镜画圆2222</source>
        <translation>振鏡畫圓2222</translation>
    </message>
    <message>
        <source>接收平台二抓靶动作</source>
        <translation>接收平台二抓靶動作</translation>
    </message>
    <message>
        <source>接收数据超时</source>
        <translation>接收資料逾時</translation>
    </message>
    <message>
        <source>数据应用完成</source>
        <translation>資料套用完成</translation>
    </message>
    <message>
        <source>数据规划失败,请检查参数</source>
        <translation>資料規劃失敗,請檢查參數</translation>
    </message>
    <message>
        <source>方向测试失败,板卡未连接。</source>
        <translation>方向測試失敗,板卡未連接。</translation>
    </message>
    <message>
        <source>方向测试失败,退出等待。</source>
        <translation>方向測試失敗,退出等待。</translation>
    </message>
    <message>
        <source>无mark点,无法计算</source>
        <translation>無mark點,無法計算</translation>
    </message>
    <message>
        <source>无效数据</source>
        <translation>無效資料</translation>
    </message>
    <message>
        <source>普通图形</source>
        <translation>普通圖形</translation>
    </message>
    <message>
        <source>普通填充逻辑</source>
        <translation>普通填充邏輯</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>更新UI或处理状态</source>
        <translation>更新UI或處理狀態</translation>
    </message>
    <message>
        <source>有飞行线程未停止，无法加工</source>
        <translation>有飛行執行緒未停止，無法加工</translation>
    </message>
    <message>
        <source>服务器有反应</source>
        <translation>伺服器有反應</translation>
    </message>
    <message>
        <source>未框选图形</source>
        <translation>未框選圖形</translation>
    </message>
    <message>
        <source>未设置初始密码，用户表未创建</source>
        <translation>未設定初始密碼，使用者表未建立</translation>
    </message>
    <message>
        <source>未读取成功</source>
        <translation>未讀取成功</translation>
    </message>
    <message>
        <source>条码数量超过4,异常结束</source>
        <translation>條碼數量超過4,異常結束</translation>
    </message>
    <message>
        <source>板卡一 缓冲区1空</source>
        <translation>板卡一 緩衝區1空</translation>
    </message>
    <message>
        <source>检测到位，结束</source>
        <translation>檢測到位，結束</translation>
    </message>
    <message>
        <source>模式一 大幅面</source>
        <translation>模式一 大幅面</translation>
    </message>
    <message>
        <source>模式二 大幅面</source>
        <translation>模式二 大幅面</translation>
    </message>
    <message>
        <source>模式二 振镜加工</source>
        <translation>模式二 振鏡加工</translation>
    </message>
    <message>
        <source>模拟</source>
        <translation>模擬</translation>
    </message>
    <message>
        <source>模拟4头切割完成</source>
        <translation>模擬4頭切割完成</translation>
    </message>
    <message>
        <source>模拟飞行....加工</source>
        <translation>模擬飛行....加工</translation>
    </message>
    <message>
        <source>正在执行振镜校正</source>
        <translation>正在執行振鏡校正</translation>
    </message>
    <message>
        <source>正在进行数据规划...</source>
        <translation>正在進行資料規劃...</translation>
    </message>
    <message>
        <source>正常三层沉孔</source>
        <translation>正常三層沉孔</translation>
    </message>
    <message>
        <source>没数据退出</source>
        <translation>沒資料退出</translation>
    </message>
    <message>
        <source>没有图形，无法模拟</source>
        <translation>沒有圖形，無法模擬</translation>
    </message>
    <message>
        <source>没有找到相机！</source>
        <translation>沒有找到相機！</translation>
    </message>
    <message>
        <source>没有抓取mark点的流程</source>
        <translation>沒有抓取mark點的流程</translation>
    </message>
    <message>
        <source>没有校正参数, 不加工</source>
        <translation>沒有校正參數, 不加工</translation>
    </message>
    <message>
        <source>没有相机，无法抓靶</source>
        <translation>沒有相機，無法抓靶</translation>
    </message>
    <message>
        <source>没有选择数据</source>
        <translation>沒有選擇資料</translation>
    </message>
    <message>
        <source>没有飞行驱动，不能规划</source>
        <translation>沒有飛行驅動，不能規劃</translation>
    </message>
    <message>
        <source>测试...</source>
        <translation>測試...</translation>
    </message>
    <message>
        <source>测试数据***************</source>
        <translation>測試資料***************</translation>
    </message>
    <message>
        <source>测试移到到位时停止加工线程</source>
        <translation>測試移到到位時停止加工執行緒</translation>
    </message>
    <message>
        <source>测试线数至少为2</source>
        <translation>測試線數至少為2</translation>
    </message>
    <message>
        <source>测量尺寸为0，比例未修改</source>
        <translation>測量尺寸為0，比例未修改</translation>
    </message>
    <message>
        <source>清洁流程结束</source>
        <translation>清潔流程結束</translation>
    </message>
    <message>
        <source>清除驱动器报警</source>
        <translation>清除驅動器報警</translation>
    </message>
    <message>
        <source>激光头位置未知，无法停靠</source>
        <translation>雷射頭位置未知，無法停靠</translation>
    </message>
    <message>
        <source>激光测试超过最长出光时间, 关闭激光</source>
        <translation>雷射測試超過最長出光時間, 關閉雷射</translation>
    </message>
    <message>
        <source>激光类型 光纤</source>
        <translation>雷射類型 光纖</translation>
    </message>
    <message>
        <source>激活虚拟轴</source>
        <translation>啟用虛擬軸</translation>
    </message>
    <message>
        <source>独立填充逻辑</source>
        <translation>獨立填充邏輯</translation>
    </message>
    <message>
        <source>用户取消选择振镜文件夹</source>
        <translation>使用者取消選擇振鏡資料夾</translation>
    </message>
    <message>
        <source>用户表创建失败</source>
        <translation>使用者表建立失敗</translation>
    </message>
    <message>
        <source>相机移动到图形中心</source>
        <translation>相機移動到圖形中心</translation>
    </message>
    <message>
        <source>相机移动到该图形中心</source>
        <translation>相機移動到該圖形中心</translation>
    </message>
    <message>
        <source>矩形...</source>
        <translation>矩形...</translation>
    </message>
    <message>
        <source>确定平台和Z轴到达预定位置</source>
        <translation>確定平台和Z軸到達預定位置</translation>
    </message>
    <message>
        <source>移到平台二砸C角1</source>
        <translation>移到平台二砸C角1</translation>
    </message>
    <message>
        <source>移动到最后一个Mark点</source>
        <translation>移動到最後一個Mark點</translation>
    </message>
    <message>
        <source>移动到第一个Mark点</source>
        <translation>移動到第一個Mark點</translation>
    </message>
    <message>
        <source>空切中...</source>
        <translation>空切中...</translation>
    </message>
    <message>
        <source>第一张卡未连接，不能移动XYZ</source>
        <translation>第一張卡未連接，不能移動XYZ</translation>
    </message>
    <message>
        <source>等待XY轴到位超时</source>
        <translation>等待XY軸到位逾時</translation>
    </message>
    <message>
        <source>等待Z运动到位</source>
        <translation>等待Z運動到位</translation>
    </message>
    <message>
        <source>等待线程释放视觉识别失败</source>
        <translation>等待執行緒釋放視覺識別失敗</translation>
    </message>
    <message>
        <source>等待超时: Z</source>
        <translation>等待逾時: Z</translation>
    </message>
    <message>
        <source>等待超时: Z轴移动</source>
        <translation>等待逾時: Z軸移動</translation>
    </message>
    <message>
        <source>等待超时: 试刻缓冲区</source>
        <translation>等待逾時: 試刻緩衝區</translation>
    </message>
    <message>
        <source>红光</source>
        <translation>紅光</translation>
    </message>
    <message>
        <source>绘制飞行填充</source>
        <translation>繪製飛行填充</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>缓冲区已执行完</source>
        <translation>緩衝區已執行完</translation>
    </message>
    <message>
        <source>缓冲区未执行完</source>
        <translation>緩衝區未執行完</translation>
    </message>
    <message>
        <source>自动mark点偏位识别结束</source>
        <translation>自動mark點偏位識別結束</translation>
    </message>
    <message>
        <source>自动寻焦测试</source>
        <translation>自動尋焦測試</translation>
    </message>
    <message>
        <source>自动寻焦结束</source>
        <translation>自動尋焦結束</translation>
    </message>
    <message>
        <source>补偿失败</source>
        <translation>補償失敗</translation>
    </message>
    <message>
        <source>规划失败，不填充</source>
        <translation>規劃失敗，不填充</translation>
    </message>
    <message>
        <source>规划或飞行进行中，不能获取数据</source>
        <translation>規劃或飛行進行中，不能獲取資料</translation>
    </message>
    <message>
        <source>规划或飞行进行中，不能规划</source>
        <translation>規劃或飛行進行中，不能規劃</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>解析失敗</translation>
    </message>
    <message>
        <source>解析数据格式错误</source>
        <translation>解析資料格式錯誤</translation>
    </message>
    <message>
        <source>设置功率或频率失败 </source>
        <translation>設定功率或頻率失敗 </translation>
    </message>
    <message>
        <source>设置当前为默认参数</source>
        <translation>設定當前為預設參數</translation>
    </message>
    <message>
        <source>设置脉宽</source>
        <translation>設定脈寬</translation>
    </message>
    <message>
        <source>识别失败</source>
        <translation>識別失敗</translation>
    </message>
    <message>
        <source>识别结束</source>
        <translation>識別結束</translation>
    </message>
    <message>
        <source>试刻超时</source>
        <translation>試刻逾時</translation>
    </message>
    <message>
        <source>该mark点识别失败</source>
        <translation>該mark點識別失敗</translation>
    </message>
    <message>
        <source>请求读码</source>
        <translation>請求讀碼</translation>
    </message>
    <message>
        <source>读码NG</source>
        <translation>讀碼NG</translation>
    </message>
    <message>
        <source>读码内容保存失败!</source>
        <translation>讀碼內容儲存失敗!</translation>
    </message>
    <message>
        <source>读码器连接异常,重新连接...</source>
        <translation>讀碼器連線異常,重新連線...</translation>
    </message>
    <message>
        <source>读码失败!</source>
        <translation>讀碼失敗!</translation>
    </message>
    <message>
        <source>跑道</source>
        <translation>跑道</translation>
    </message>
    <message>
        <source>路径画圆模式加工中....</source>
        <translation>路徑畫圓模式加工中....</translation>
    </message>
    <message>
        <source>跳过校验 ok</source>
        <translation>跳過校驗 ok</translation>
    </message>
    <message>
        <source>还未加工，正在执行...</source>
        <translation>還未加工，正在執行...</translation>
    </message>
    <message>
        <source>退出 stop  break</source>
        <translation>退出 stop  break</translation>
    </message>
    <message>
        <source>重新摆片，等待重新抓靶</source>
        <translation>重新擺片，等待重新抓靶</translation>
    </message>
    <message>
        <source>重置校正文件完成</source>
        <translation>重置校正檔案完成</translation>
    </message>
    <message>
        <source>钻孔中止</source>
        <translation>鑽孔中止</translation>
    </message>
    <message>
        <source>钻孔失败,停止加工</source>
        <translation>鑽孔失敗,停止加工</translation>
    </message>
    <message>
        <source>错误条码编码</source>
        <translation>錯誤條碼編碼</translation>
    </message>
    <message>
        <source>阵列参数有误</source>
        <translation>陣列參數有誤</translation>
    </message>
    <message>
        <source>飞行停止!!!!</source>
        <translation>飛行停止!!!!</translation>
    </message>
    <message>
        <source>飞行切割启动失败</source>
        <translation>飛行切割啟動失敗</translation>
    </message>
    <message>
        <source>飞行启动-- ---- ----- -------- --</source>
        <translation>飛行啟動-- ---- ----- -------- --</translation>
    </message>
    <message>
        <source>飞行线程未结束,等待其结束后再释放</source>
        <translation>飛行執行緒未結束,等待其結束後再釋放</translation>
    </message>
    <message>
        <source>飞行线程未能停止,驱动保留至程序结束</source>
        <translation>飛行執行緒未能停止,驅動保留至程式結束</translation>
    </message>
    <message>
        <source>%1 保存失败: %2</source>
        <translation>%1 儲存失敗: %2</translation>
    </message>
    <message>
        <source>%1 无法打开: %2</source>
        <translation>%1 無法開啟: %2</translation>
    </message>
    <message>
        <source>XY移动: 板卡%1未执行轴%2的移动</source>
        <translation>XY移動: 板卡%1未執行軸%2的移動</translation>
    </message>
    <message>
        <source>mcc命令 &lt;=: %1</source>
        <translation>mcc命令 &lt;=: %1</translation>
    </message>
    <message>
        <source>mcc响应 =&gt;: %1</source>
        <translation>mcc回應 =&gt;: %1</translation>
    </message>
    <message>
        <source>mcc错误输出 =&gt;: %1</source>
        <translation>mcc錯誤輸出 =&gt;: %1</translation>
    </message>
    <message>
        <source>卡%1轴%2的坐标系细分为0, 位置不更新</source>
        <translation>卡%1軸%2的座標系細分為0, 位置不更新</translation>
    </message>
    <message>
        <source>提示框无法显示: %1</source>
        <translation>提示框無法顯示: %1</translation>
    </message>
    <message>
        <source>日志文件无法写入: %1</source>
        <translation>日誌檔案無法寫入: %1</translation>
    </message>
    <message>
        <source>板卡%1拒绝命令: %2</source>
        <translation>板卡%1拒絕命令: %2</translation>
    </message>
    <message>
        <source>板卡%1读取当前位置失败, 未保存</source>
        <translation>板卡%1讀取當前位置失敗, 未儲存</translation>
    </message>
    <message>
        <source>板卡%1轴%2的脉冲当量无效</source>
        <translation>板卡%1軸%2的脈衝當量無效</translation>
    </message>
    <message>
        <source>板卡%1输出口读取失败: %2</source>
        <translation>板卡%1輸出口讀取失敗: %2</translation>
    </message>
    <message>
        <source>激光器型号无效: %1</source>
        <translation>雷射器型號無效: %1</translation>
    </message>
    <message>
        <source>轴%1的目标超出范围: %2</source>
        <translation>軸%1的目標超出範圍: %2</translation>
    </message>
    <message>
        <source>轴%1目标超出行程: %2</source>
        <translation>軸%1目標超出行程: %2</translation>
    </message>
    <message>
        <source> 收到返回结果:%1</source>
        <translation> 收到返回結果:%1</translation>
    </message>
    <message>
        <source>########变换后的图形中心: %1</source>
        <translation>########變換後的圖形中心: %1</translation>
    </message>
    <message>
        <source>PLC地址无效: %1</source>
        <translation>PLC位址無效: %1</translation>
    </message>
    <message>
        <source>Z轴补偿点数超出范围:%1</source>
        <translation>Z軸補償點數超出範圍:%1</translation>
    </message>
    <message>
        <source>[ERROR]CNC 回复无法识别: %1</source>
        <translation>[ERROR]CNC 回覆無法識別: %1</translation>
    </message>
    <message>
        <source>calcTransform有误！%1</source>
        <translation>calcTransform有誤！%1</translation>
    </message>
    <message>
        <source>ccdPnts 大小: %1</source>
        <translation>ccdPnts 大小: %1</translation>
    </message>
    <message>
        <source>data测试:%1</source>
        <translation>data測試:%1</translation>
    </message>
    <message>
        <source>end 当前自动校正列表行高是0：%1</source>
        <translation>end 當前自動校正列表行高是0：%1</translation>
    </message>
    <message>
        <source>end 当前自动校正列表行高是1：%1</source>
        <translation>end 當前自動校正列表行高是1：%1</translation>
    </message>
    <message>
        <source>getTransParamsOfFourLine有误！%1</source>
        <translation>getTransParamsOfFourLine有誤！%1</translation>
    </message>
    <message>
        <source>laserPnts 大小: %1</source>
        <translation>laserPnts 大小: %1</translation>
    </message>
    <message>
        <source>mark点数量不支持: %1</source>
        <translation>mark點數量不支援: %1</translation>
    </message>
    <message>
        <source>mark点相对偏移: %1</source>
        <translation>mark點相對偏移: %1</translation>
    </message>
    <message>
        <source>pntTransformToLine有误%1</source>
        <translation>pntTransformToLine有誤%1</translation>
    </message>
    <message>
        <source>setDstPolygonInfo 中振镜号无效: %1</source>
        <translation>setDstPolygonInfo 中振鏡號無效: %1</translation>
    </message>
    <message>
        <source>trace 上传结果ret: %1</source>
        <translation>trace 上傳結果ret: %1</translation>
    </message>
    <message>
        <source>主动停止退出: %1</source>
        <translation>主動停止退出: %1</translation>
    </message>
    <message>
        <source>九点校正行: %1</source>
        <translation>九點校正行: %1</translation>
    </message>
    <message>
        <source>修改网格行高，当前排列方式0: %1</source>
        <translation>修改網格行高，當前排列方式0: %1</translation>
    </message>
    <message>
        <source>修改网格行高，当前行高current:%1</source>
        <translation>修改網格行高，當前行高current:%1</translation>
    </message>
    <message>
        <source>修改网格行高，当前行高import:%1</source>
        <translation>修改網格行高，當前行高import:%1</translation>
    </message>
    <message>
        <source>共有图形： %1</source>
        <translation>共有圖形： %1</translation>
    </message>
    <message>
        <source>删除微小图形 %1</source>
        <translation>刪除微小圖形 %1</translation>
    </message>
    <message>
        <source>删除重复图形 %1</source>
        <translation>刪除重複圖形 %1</translation>
    </message>
    <message>
        <source>到清晰位置的Z轴速度： %1</source>
        <translation>到清晰位置的Z軸速度： %1</translation>
    </message>
    <message>
        <source>加工次数: %1</source>
        <translation>加工次數: %1</translation>
    </message>
    <message>
        <source>加载到的CCD坐标： %1</source>
        <translation>載入的CCD座標： %1</translation>
    </message>
    <message>
        <source>加载到的理论坐标： %1</source>
        <translation>載入的理論座標： %1</translation>
    </message>
    <message>
        <source>参数保存失败: %1</source>
        <translation>參數儲存失敗: %1</translation>
    </message>
    <message>
        <source>参数库中没有参数: %1</source>
        <translation>參數庫中沒有參數: %1</translation>
    </message>
    <message>
        <source>参数库保存失败: %1</source>
        <translation>參數庫儲存失敗: %1</translation>
    </message>
    <message>
        <source>参数库文件已损坏或无法读取: %1</source>
        <translation>參數庫檔案已損壞或無法讀取: %1</translation>
    </message>
    <message>
        <source>参数库文件已损坏或无法读取，未删除参数: %1</source>
        <translation>參數庫檔案已損壞或無法讀取，未刪除參數: %1</translation>
    </message>
    <message>
        <source>参数库文件无法读取，未保存: %1</source>
        <translation>參數庫檔案無法讀取，未儲存: %1</translation>
    </message>
    <message>
        <source>发送在数据内容: %1</source>
        <translation>傳送的資料內容: %1</translation>
    </message>
    <message>
        <source>启用PLC: %1</source>
        <translation>啟用PLC: %1</translation>
    </message>
    <message>
        <source>固定旋转: %1</source>
        <translation>固定旋轉: %1</translation>
    </message>
    <message>
        <source>图层飞行加工失败: %1</source>
        <translation>圖層飛行加工失敗: %1</translation>
    </message>
    <message>
        <source>图形大小: %1</source>
        <translation>圖形大小: %1</translation>
    </message>
    <message>
        <source>外部视觉连接失败!错误:%1</source>
        <translation>外部視覺連線失敗!錯誤:%1</translation>
    </message>
    <message>
        <source>孔定位偏移： %1</source>
        <translation>孔定位偏移： %1</translation>
    </message>
    <message>
        <source>字体加载成功-%1</source>
        <translation>字型載入成功-%1</translation>
    </message>
    <message>
        <source>实际坐标信息： %1</source>
        <translation>實際座標資訊： %1</translation>
    </message>
    <message>
        <source>实际应用测试数据***************: %1</source>
        <translation>實際應用測試資料***************: %1</translation>
    </message>
    <message>
        <source>导入测试数据长度: %1</source>
        <translation>匯入測試資料長度: %1</translation>
    </message>
    <message>
        <source>工位号无效: %1</source>
        <translation>工位號無效: %1</translation>
    </message>
    <message>
        <source>已发送命令:%1</source>
        <translation>已傳送命令:%1</translation>
    </message>
    <message>
        <source>平台1是否加工信息11: %1</source>
        <translation>平台1是否加工資訊11: %1</translation>
    </message>
    <message>
        <source>平台1未能移动到%1</source>
        <translation>平台1未能移動到%1</translation>
    </message>
    <message>
        <source>平台1的X/Y轴板卡未连接，不能移动到%1</source>
        <translation>平台1的X/Y軸板卡未連接，不能移動到%1</translation>
    </message>
    <message>
        <source>平台2是否加工信息11: %1</source>
        <translation>平台2是否加工資訊11: %1</translation>
    </message>
    <message>
        <source>平台二未到mark点位置, 停止抓靶: %1</source>
        <translation>平台二未到mark點位置, 停止抓靶: %1</translation>
    </message>
    <message>
        <source>平台是否加工信息00: %1</source>
        <translation>平台是否加工資訊00: %1</translation>
    </message>
    <message>
        <source>当前位置坐标: %1</source>
        <translation>當前位置座標: %1</translation>
    </message>
    <message>
        <source>当前坐标： %1</source>
        <translation>當前座標： %1</translation>
    </message>
    <message>
        <source>当前平台: %1</source>
        <translation>當前平台: %1</translation>
    </message>
    <message>
        <source>当前振镜头:%1</source>
        <translation>當前振鏡頭:%1</translation>
    </message>
    <message>
        <source>当前振镜轴: %1</source>
        <translation>當前振鏡軸: %1</translation>
    </message>
    <message>
        <source>当前自动校正列表行高是：%1</source>
        <translation>當前自動校正列表行高是：%1</translation>
    </message>
    <message>
        <source>当前返回2: %1</source>
        <translation>當前返回2: %1</translation>
    </message>
    <message>
        <source>当前飞行加工起始点: %1</source>
        <translation>當前飛行加工起始點: %1</translation>
    </message>
    <message>
        <source>形状: %1</source>
        <translation>形狀: %1</translation>
    </message>
    <message>
        <source>打开失败:%1</source>
        <translation>開啟失敗:%1</translation>
    </message>
    <message>
        <source>打开缓冲区2 %1</source>
        <translation>開啟緩衝區2 %1</translation>
    </message>
    <message>
        <source>抓靶平台无效: %1</source>
        <translation>抓靶平台無效: %1</translation>
    </message>
    <message>
        <source>抓靶流程平台索引:%1</source>
        <translation>抓靶流程平台索引:%1</translation>
    </message>
    <message>
        <source>抓靶错误处理:%1</source>
        <translation>抓靶錯誤處理:%1</translation>
    </message>
    <message>
        <source>折断交叉图形 %1</source>
        <translation>折斷交叉圖形 %1</translation>
    </message>
    <message>
        <source>振镜4加工次数： %1</source>
        <translation>振鏡4加工次數： %1</translation>
    </message>
    <message>
        <source>振镜号超出范围:%1</source>
        <translation>振鏡號超出範圍:%1</translation>
    </message>
    <message>
        <source>文本目录:%1</source>
        <translation>文字目錄:%1</translation>
    </message>
    <message>
        <source>是否2加工信息00: %1</source>
        <translation>是否2加工資訊00: %1</translation>
    </message>
    <message>
        <source>是否多层同步规划: %1</source>
        <translation>是否多層同步規劃: %1</translation>
    </message>
    <message>
        <source>智能模式填充次数: %1</source>
        <translation>智慧模式填充次數: %1</translation>
    </message>
    <message>
        <source>暂停失败, 板卡无应答: %1</source>
        <translation>暫停失敗, 板卡無應答: %1</translation>
    </message>
    <message>
        <source>最终模式为: %1</source>
        <translation>最終模式為: %1</translation>
    </message>
    <message>
        <source>未查到该模板名字:%1</source>
        <translation>未查到該模板名字:%1</translation>
    </message>
    <message>
        <source>板卡当前状态 plc: %1</source>
        <translation>板卡當前狀態 plc: %1</translation>
    </message>
    <message>
        <source>板卡当前状态: %1</source>
        <translation>板卡當前狀態: %1</translation>
    </message>
    <message>
        <source>查询到的value:%1</source>
        <translation>查詢到的value:%1</translation>
    </message>
    <message>
        <source>标刻范围无效:%1</source>
        <translation>標刻範圍無效:%1</translation>
    </message>
    <message>
        <source>校正文件名无效:%1</source>
        <translation>校正檔名無效:%1</translation>
    </message>
    <message>
        <source>校正文件行列数超出范围:%1</source>
        <translation>校正檔案行列數超出範圍:%1</translation>
    </message>
    <message>
        <source>模型文件加载失败，无法识别: %1</source>
        <translation>模型檔案載入失敗，無法識別: %1</translation>
    </message>
    <message>
        <source>模型文件名无效，无法识别: %1</source>
        <translation>模型檔名無效，無法識別: %1</translation>
    </message>
    <message>
        <source>模型文件名无效，未删除: %1</source>
        <translation>模型檔名無效，未刪除: %1</translation>
    </message>
    <message>
        <source>水平个数: %1</source>
        <translation>水平個數: %1</translation>
    </message>
    <message>
        <source>没有振镜号对应的校正文件:%1</source>
        <translation>沒有振鏡號對應的校正檔案:%1</translation>
    </message>
    <message>
        <source>没有飞行驱动，不加工: %1</source>
        <translation>沒有飛行驅動，不加工: %1</translation>
    </message>
    <message>
        <source>测试数据 workNo: %1</source>
        <translation>測試資料 workNo: %1</translation>
    </message>
    <message>
        <source>测试数据: %1</source>
        <translation>測試資料: %1</translation>
    </message>
    <message>
        <source>测试频率无效, 不加工:  %1</source>
        <translation>測試頻率無效, 不加工:  %1</translation>
    </message>
    <message>
        <source>清洁流程结束，清洁次数: %1</source>
        <translation>清潔流程結束，清潔次數: %1</translation>
    </message>
    <message>
        <source>激光器当前状态 plc: %1</source>
        <translation>雷射器當前狀態 plc: %1</translation>
    </message>
    <message>
        <source>激光器当前状态: %1</source>
        <translation>雷射器當前狀態: %1</translation>
    </message>
    <message>
        <source>理论位置: %1</source>
        <translation>理論位置: %1</translation>
    </message>
    <message>
        <source>理论坐标信息： %1</source>
        <translation>理論座標資訊： %1</translation>
    </message>
    <message>
        <source>理论移到位置: %1</source>
        <translation>理論移到位置: %1</translation>
    </message>
    <message>
        <source>相机偏移: %1</source>
        <translation>相機偏移: %1</translation>
    </message>
    <message>
        <source>移到指令,CCD偏移量: %1</source>
        <translation>移到指令,CCD偏移量: %1</translation>
    </message>
    <message>
        <source>移到指令,图纸坐标: %1</source>
        <translation>移到指令,圖紙座標: %1</translation>
    </message>
    <message>
        <source>移到最下,当前序号: %1</source>
        <translation>移到最下,當前序號: %1</translation>
    </message>
    <message>
        <source>空运行，不飞行图层: %1</source>
        <translation>空運行，不飛行圖層: %1</translation>
    </message>
    <message>
        <source>线程未能按时结束： %1</source>
        <translation>執行緒未能按時結束： %1</translation>
    </message>
    <message>
        <source>继续失败, 板卡无应答: %1</source>
        <translation>繼續失敗, 板卡無應答: %1</translation>
    </message>
    <message>
        <source>识别前 孔定位偏差: %1</source>
        <translation>識別前 孔定位偏差: %1</translation>
    </message>
    <message>
        <source>识别后 孔定位偏差: %1</source>
        <translation>識別後 孔定位偏差: %1</translation>
    </message>
    <message>
        <source>识别异常:%1</source>
        <translation>識別異常:%1</translation>
    </message>
    <message>
        <source>该图层未规划 %1</source>
        <translation>該圖層未規劃 %1</translation>
    </message>
    <message>
        <source>读码器数据:%1</source>
        <translation>讀碼器資料:%1</translation>
    </message>
    <message>
        <source>读码结果:%1</source>
        <translation>讀碼結果:%1</translation>
    </message>
    <message>
        <source>转换在结果:%1</source>
        <translation>轉換的結果:%1</translation>
    </message>
    <message>
        <source>运动缓冲区计数无效, 不跟随Z: %1</source>
        <translation>運動緩衝區計數無效, 不跟隨Z: %1</translation>
    </message>
    <message>
        <source>返回RE： %1</source>
        <translation>返回RE： %1</translation>
    </message>
    <message>
        <source>返回的结果:%1</source>
        <translation>返回的結果:%1</translation>
    </message>
    <message>
        <source>返回结果： %1</source>
        <translation>返回結果： %1</translation>
    </message>
    <message>
        <source>连接丢失:%1</source>
        <translation>連線遺失:%1</translation>
    </message>
    <message>
        <source>选中图形： %1</source>
        <translation>選中圖形： %1</translation>
    </message>
    <message>
        <source>遇到无法规划对象，退出规划: %1</source>
        <translation>遇到無法規劃物件，退出規劃: %1</translation>
    </message>
    <message>
        <source>配置文件未找到该型号:%1</source>
        <translation>設定檔未找到該型號:%1</translation>
    </message>
    <message>
        <source>错误请求 %1</source>
        <translation>錯誤請求 %1</translation>
    </message>
    <message>
        <source>错误请求%1</source>
        <translation>錯誤請求%1</translation>
    </message>
    <message>
        <source>零点坐标： %1</source>
        <translation>零點座標： %1</translation>
    </message>
    <message>
        <source>飞行加工进行中，不加工: %1</source>
        <translation>飛行加工進行中，不加工: %1</translation>
    </message>
    <message>
        <source>飞行模式个数: %1</source>
        <translation>飛行模式個數: %1</translation>
    </message>
    <message>
        <source>飞行段为空, 图层 %1</source>
        <translation>飛行段為空, 圖層 %1</translation>
    </message>
    <message>
        <source>飞行段时间无效, Z速度不变:  %1</source>
        <translation>飛行段時間無效, Z速度不變:  %1</translation>
    </message>
    <message>
        <source>飞行线程启动: %1</source>
        <translation>飛行執行緒啟動: %1</translation>
    </message>
    <message>
        <source>飞行线程启动前 状态: %1</source>
        <translation>飛行執行緒啟動前 狀態: %1</translation>
    </message>
    <message>
        <source>飞行线程启动状态: %1</source>
        <translation>飛行執行緒啟動狀態: %1</translation>
    </message>
    <message>
        <source>飞行线程未能按时结束: %1</source>
        <translation>飛行執行緒未能按時結束: %1</translation>
    </message>
    <message>
        <source>驱动器当前状态 plc: %1</source>
        <translation>驅動器當前狀態 plc: %1</translation>
    </message>
    <message>
        <source>驱动器当前状态: %1</source>
        <translation>驅動器當前狀態: %1</translation>
    </message>
    <message>
        <source>头 %1 加工中止...</source>
        <translation>頭 %1 加工中止...</translation>
    </message>
    <message>
        <source>板卡%1连接丢失, 加工失败</source>
        <translation>板卡%1連接丟失, 加工失敗</translation>
    </message>
    <message>
        <source>参数编辑密码未能保存: %1</source>
        <translation>參數編輯密碼未能保存: %1</translation>
    </message>
    <message>
        <source>XY移动: 板卡%1连接丢失</source>
        <translation>XY移動: 板卡%1連接丟失</translation>
    </message>
    <message>
        <source>振镜范围无效:%1</source>
        <translation>振鏡範圍無效:%1</translation>
    </message>
    <message>
        <source>板卡%1无应答, 关机不再等待</source>
        <translation>板卡%1無應答, 關機不再等待</translation>
    </message>
    <message>
        <source>退出: 停止加工</source>
        <translation>退出: 停止加工</translation>
    </message>
    <message>
        <source>退出: 加工未在限时内结束</source>
        <translation>退出: 加工未在限時內結束</translation>
    </message>
    <message>
        <source>振镜回零: 板卡连接丢失, 振镜头 %1</source>
        <translation>振鏡回零: 板卡連接丟失, 振鏡頭 %1</translation>
    </message>
    <message>
        <source>振镜回零超时, 振镜头 %1</source>
        <translation>振鏡回零逾時, 振鏡頭 %1</translation>
    </message>
    <message>
        <source>平台移动未到位 %1 %2</source>
        <translation>平台移動未到位 %1 %2</translation>
    </message>
    <message>
        <source>加工已停止 %1 %2</source>
        <translation>加工已停止 %1 %2</translation>
    </message>
    <message>
        <source>沉孔参数无效 %1 %2 %3</source>
        <translation>沉孔參數無效 %1 %2 %3</translation>
    </message>
    <message>
        <source>开始长度: %1</source>
        <translation>開始長度: %1</translation>
    </message>
    <message>
        <source>填充满 缩小后长度: %1</source>
        <translation>填充滿 縮小後長度: %1</translation>
    </message>
    <message>
        <source>打碎次数: %1 扫描成粉的起始高度: %2</source>
        <translation>打碎次數: %1 掃描成粉的起始高度: %2</translation>
    </message>
    <message>
        <source>开始移动Z %1 轴到结束位置...</source>
        <translation>開始移動Z %1 軸到結束位置...</translation>
    </message>
    <message>
        <source>填充开始出光: %1 指令条数</source>
        <translation>填充開始出光: %1 指令條數</translation>
    </message>
    <message>
        <source>飞行线程启动状态: %1 %2</source>
        <translation>飛行執行緒啟動狀態: %1 %2</translation>
    </message>
    <message>
        <source>%1 图层飞行加工结束,花费时间 %2</source>
        <translation>%1 圖層飛行加工結束,花費時間 %2</translation>
    </message>
    <message>
        <source>%1 图层飞行加工失败</source>
        <translation>%1 圖層飛行加工失敗</translation>
    </message>
    <message>
        <source>0正常开始出光: %1 指令条数, %2</source>
        <translation>0正常開始出光: %1 指令條數, %2</translation>
    </message>
    <message>
        <source>等待Z %1 轴到达起始位置...</source>
        <translation>等待Z %1 軸到達起始位置...</translation>
    </message>
    <message>
        <source>1正常开始出光: %1 指令条数</source>
        <translation>1正常開始出光: %1 指令條數</translation>
    </message>
    <message>
        <source>跳转起始点: (%1,%2)</source>
        <translation>跳轉起始點: (%1,%2)</translation>
    </message>
    <message>
        <source>等待Z %1 到加工起始点: %2 ... %3</source>
        <translation>等待Z %1 到加工起始點: %2 ... %3</translation>
    </message>
    <message>
        <source>2正常开始出光: %1 指令条数, %2</source>
        <translation>2正常開始出光: %1 指令條數, %2</translation>
    </message>
    <message>
        <source>3正常开始出光: %1 指令条数</source>
        <translation>3正常開始出光: %1 指令條數</translation>
    </message>
    <message>
        <source>需加工次数 %1 抬升次数 %2 第 %3 次抬升</source>
        <translation>需加工次數 %1 抬升次數 %2 第 %3 次抬升</translation>
    </message>
    <message>
        <source>Z轴速度无效,Z轴不移动: %1</source>
        <translation>Z軸速度無效,Z軸不移動: %1</translation>
    </message>
    <message>
        <source>高数量指令 填充开始出光: %1 指令条数</source>
        <translation>高數量指令 填充開始出光: %1 指令條數</translation>
    </message>
    <message>
        <source>开始移动Z %1 轴到结束位置...speed: %2</source>
        <translation>開始移動Z %1 軸到結束位置...speed: %2</translation>
    </message>
    <message>
        <source>4正常开始出光: %1 指令条数, %2</source>
        <translation>4正常開始出光: %1 指令條數, %2</translation>
    </message>
    <message>
        <source>5正常开始出光: %1 指令条数</source>
        <translation>5正常開始出光: %1 指令條數</translation>
    </message>
    <message>
        <source>低数量 开始出光: %1 指令条数, %2</source>
        <translation>低數量 開始出光: %1 指令條數, %2</translation>
    </message>
    <message>
        <source>线宽: %1</source>
        <translation>線寬: %1</translation>
    </message>
    <message>
        <source>大幅面加工次数: %1</source>
        <translation>大幅面加工次數: %1</translation>
    </message>
    <message>
        <source>Z轴时间 %1</source>
        <translation>Z軸時間 %1</translation>
    </message>
    <message>
        <source>一圈所需时间2 %1</source>
        <translation>一圈所需時間2 %1</translation>
    </message>
    <message>
        <source>一圈时间无效,只加工一圈: %1</source>
        <translation>一圈時間無效,只加工一圈: %1</translation>
    </message>
    <message>
        <source>需要加工圈数: %1</source>
        <translation>需要加工圈數: %1</translation>
    </message>
    <message>
        <source>头 %1 开始运行电机缓冲...</source>
        <translation>頭 %1 開始運行電機緩衝...</translation>
    </message>
    <message>
        <source>平台号无效 %1</source>
        <translation>平台號無效 %1</translation>
    </message>
    <message>
        <source>振镜头%1加工失败: %2</source>
        <translation>振鏡頭%1加工失敗: %2</translation>
    </message>
    <message>
        <source>PR状态: %1 %2</source>
        <translation>PR狀態: %1 %2</translation>
    </message>
    <message>
        <source>加工高度: %1 ,时间: %2</source>
        <translation>加工高度: %1 ,時間: %2</translation>
    </message>
    <message>
        <source>Z轴进给失败: 加工时间无效 %1</source>
        <translation>Z軸進給失敗: 加工時間無效 %1</translation>
    </message>
    <message>
        <source>加工时Z轴速度: %1 %2</source>
        <translation>加工時Z軸速度: %1 %2</translation>
    </message>
    <message>
        <source>层: %1 规划： %2</source>
        <translation>層: %1 規劃： %2</translation>
    </message>
    <message>
        <source>头%1: %2</source>
        <translation>頭%1: %2</translation>
    </message>
    <message>
        <source>加工次数过大,限制为 %1 %2</source>
        <translation>加工次數過大,限制為 %1 %2</translation>
    </message>
    <message>
        <source>飞行速度、最大加速度: %1 %2</source>
        <translation>飛行速度、最大加速度: %1 %2</translation>
    </message>
    <message>
        <source>%1 飞行线程主动停止花费时间: %2</source>
        <translation>%1 飛行執行緒主動停止花費時間: %2</translation>
    </message>
    <message>
        <source>当前图层飞行加工结束 %1 %2</source>
        <translation>當前圖層飛行加工結束 %1 %2</translation>
    </message>
    <message>
        <source>图层: %1 未进行数据规划，不加工</source>
        <translation>圖層: %1 未進行資料規劃，不加工</translation>
    </message>
    <message>
        <source>钻孔参数索引无效: %1 %2 %3</source>
        <translation>鑽孔參數索引無效: %1 %2 %3</translation>
    </message>
    <message>
        <source>钻孔参数保存失败: %1 %2</source>
        <translation>鑽孔參數儲存失敗: %1 %2</translation>
    </message>
    <message>
        <source>打散图形后的类型： %1 %2</source>
        <translation>打散圖形後的類型： %1 %2</translation>
    </message>
    <message>
        <source>振镜头%1的指令仍在发送,停止不再等待</source>
        <translation>振鏡頭%1的指令仍在發送,停止不再等待</translation>
    </message>
    <message>
        <source>轴%1移动失败</source>
        <translation>軸%1移動失敗</translation>
    </message>
    <message>
        <source>轴%1未到位</source>
        <translation>軸%1未到位</translation>
    </message>
    <message>
        <source>加工已停止: 已加工 %1 个图形, 用时 %2</source>
        <translation>加工已停止: 已加工 %1 個圖形, 用時 %2</translation>
    </message>
    <message>
        <source>共:%1个识别点</source>
        <translation>共:%1個識別點</translation>
    </message>
    <message>
        <source>当前理论坐标:(%1,%2)</source>
        <translation>當前理論座標:(%1,%2)</translation>
    </message>
    <message>
        <source>保存工位:%1 marks偏移数据</source>
        <translation>儲存工位:%1 marks偏移資料</translation>
    </message>
    <message>
        <source>工位X:%1-&gt;%2</source>
        <translation>工位X:%1-&gt;%2</translation>
    </message>
    <message>
        <source>工位Y:%1-&gt;%2</source>
        <translation>工位Y:%1-&gt;%2</translation>
    </message>
    <message>
        <source>工位一，第:%1个mark偏移:(%2 %3)</source>
        <translation>工位一，第:%1個mark偏移:(%2 %3)</translation>
    </message>
    <message>
        <source>工位:%1开始自动mark测试</source>
        <translation>工位:%1開始自動mark測試</translation>
    </message>
    <message>
        <source>%1 mark点跳过试刻</source>
        <translation>%1 mark點跳過試刻</translation>
    </message>
    <message>
        <source>移动位置x:%1 %2 %3</source>
        <translation>移動位置x:%1 %2 %3</translation>
    </message>
    <message>
        <source>移动位置y:%1 %2 %3</source>
        <translation>移動位置y:%1 %2 %3</translation>
    </message>
    <message>
        <source>第:%1个mark点偏移识别失败</source>
        <translation>第:%1個mark點偏移識別失敗</translation>
    </message>
    <message>
        <source>得到当前mark点偏差：%1 %2</source>
        <translation>得到當前mark點偏差：%1 %2</translation>
    </message>
    <message>
        <source>振镜，mark点：%1 %2</source>
        <translation>振鏡，mark點：%1 %2</translation>
    </message>
    <message>
        <source>到达指定位置，试刻十字,振镜，mark点：%1 %2</source>
        <translation>到達指定位置，試刻十字,振鏡，mark點：%1 %2</translation>
    </message>
    <message>
        <source>试刻结束 相机移到试刻处：%1 %2</source>
        <translation>試刻結束 相機移到試刻處：%1 %2</translation>
    </message>
    <message>
        <source>相机当前位置和偏移:%1 %2 %3</source>
        <translation>相機當前位置和偏移:%1 %2 %3</translation>
    </message>
    <message>
        <source>相机偏移量:%1 %2</source>
        <translation>相機偏移量:%1 %2</translation>
    </message>
    <message>
        <source>KCameraOperat::getCurrentPos(): 当前x: %1,  当前y: %2</source>
        <translation>KCameraOperat::getCurrentPos(): 當前x: %1,  當前y: %2</translation>
    </message>
    <message>
        <source>视觉库 设置偏移量:%1 %2</source>
        <translation>視覺庫 設定偏移量:%1 %2</translation>
    </message>
    <message>
        <source>平台:%1,工位:%2</source>
        <translation>平台:%1,工位:%2</translation>
    </message>
    <message>
        <source>加工坐标:%1,CCD坐标:%2</source>
        <translation>加工座標:%1,CCD座標:%2</translation>
    </message>
    <message>
        <source>设置相机零点:%1 %2</source>
        <translation>設定相機零點:%1 %2</translation>
    </message>
    <message>
        <source>视觉偏移:%1 当前位置:%2 相机偏移:%3</source>
        <translation>視覺偏移:%1 當前位置:%2 相機偏移:%3</translation>
    </message>
    <message>
        <source>-----------视觉识别结果坐标:%1 %2ms</source>
        <translation>-----------視覺識別結果座標:%1 %2ms</translation>
    </message>
    <message>
        <source>振镜和平台分别是：%1 %2</source>
        <translation>振鏡和平台分別是：%1 %2</translation>
    </message>
    <message>
        <source>应用结果 旋转 平移为:%1 %2 %3</source>
        <translation>應用結果 旋轉 平移為:%1 %2 %3</translation>
    </message>
    <message>
        <source>应用结果 旋转 平移为 :%1 %2 %3</source>
        <translation>應用結果 旋轉 平移為 :%1 %2 %3</translation>
    </message>
    <message>
        <source>识别大小为 :%1,%2</source>
        <translation>識別大小為 :%1,%2</translation>
    </message>
    <message>
        <source>外部视觉结果超出平台范围:%1 %2</source>
        <translation>外部視覺結果超出平台範圍:%1 %2</translation>
    </message>
    <message>
        <source>设置平台2 %1 %2 %3</source>
        <translation>設定平台2 %1 %2 %3</translation>
    </message>
    <message>
        <source>加工次数:%1,退出标志:0</source>
        <translation>加工次數:%1,退出標誌:0</translation>
    </message>
    <message>
        <source>标刻 %1 %2 %3</source>
        <translation>標刻 %1 %2 %3</translation>
    </message>
    <message>
        <source>%1  该图形四振镜 %2 均已加工完成</source>
        <translation>%1  該圖形四振鏡 %2 均已加工完成</translation>
    </message>
    <message>
        <source>当前时间:%1</source>
        <translation>當前時間:%1</translation>
    </message>
    <message>
        <source>读码器连接失败!错误:%1</source>
        <translation>讀碼器連接失敗!錯誤:%1</translation>
    </message>
    <message>
        <source>Z移动 subdivide:%1 pos:%2</source>
        <translation>Z移動 subdivide:%1 pos:%2</translation>
    </message>
    <message>
        <source>固定偏移:%1 %2</source>
        <translation>固定偏移:%1 %2</translation>
    </message>
    <message>
        <source>PLC寄存器范围无效:%1 %2</source>
        <translation>PLC暫存器範圍無效:%1 %2</translation>
    </message>
    <message>
        <source>平台轴%1等待超时:%2</source>
        <translation>平台軸%1等待逾時:%2</translation>
    </message>
    <message>
        <source>是否加工信息00:%1 %2</source>
        <translation>是否加工資訊00:%1 %2</translation>
    </message>
    <message>
        <source>是否加工信息11:%1 %2</source>
        <translation>是否加工資訊11:%1 %2</translation>
    </message>
    <message>
        <source>anayIsWorking %1平台 是否加工情况:%2</source>
        <translation>anayIsWorking %1平台 是否加工情況:%2</translation>
    </message>
    <message>
        <source>移到平台一砸C角1</source>
        <translation>移到平台一砸C角1</translation>
    </message>
    <message>
        <source>移到平台一砸C角2</source>
        <translation>移到平台一砸C角2</translation>
    </message>
    <message>
        <source>启动抓靶流程</source>
        <translation>啟動抓靶流程</translation>
    </message>
    <message>
        <source>平台1 移动至放NG料</source>
        <translation>平台1 移動至放NG料</translation>
    </message>
    <message>
        <source>平台:%1启动抓靶流程*************</source>
        <translation>平台:%1啟動抓靶流程*************</translation>
    </message>
    <message>
        <source>平台:%1结束抓靶流程************</source>
        <translation>平台:%1結束抓靶流程************</translation>
    </message>
    <message>
        <source>[警告]工位%1mark点识别超时失败！</source>
        <translation>[警告]工位%1mark點識別逾時失敗！</translation>
    </message>
    <message>
        <source>平台一已使用外部视觉结果</source>
        <translation>平台一已使用外部視覺結果</translation>
    </message>
    <message>
        <source>平台二已使用外部视觉结果</source>
        <translation>平台二已使用外部視覺結果</translation>
    </message>
    <message>
        <source>
-----------------开始抓第:%1个mark点--------------------------</source>
        <translation>
-----------------開始抓第:%1個mark點--------------------------</translation>
    </message>
    <message>
        <source>平台未到mark点位置, 停止抓靶:%1 %2</source>
        <translation>平台未到mark點位置, 停止抓靶:%1 %2</translation>
    </message>
    <message>
        <source>第:%1次识别...</source>
        <translation>第:%1次識別...</translation>
    </message>
    <message>
        <source>第%1个mark点识别失败</source>
        <translation>第%1個mark點識別失敗</translation>
    </message>
    <message>
        <source>抓到的mark点偏移：(%1,%2)</source>
        <translation>抓到的mark點偏移：(%1,%2)</translation>
    </message>
    <message>
        <source>平台一--------最终使用结果,旋转:%1,平移:(%2,%3) 耗时:%4ms</source>
        <translation>平台一--------最終使用結果,旋轉:%1,平移:(%2,%3) 耗時:%4ms</translation>
    </message>
    <message>
        <source>平台二--------最终使用结果,旋转:%1,平移:(%2,%3) 耗时:%4ms</source>
        <translation>平台二--------最終使用結果,旋轉:%1,平移:(%2,%3) 耗時:%4ms</translation>
    </message>
    <message>
        <source>第:%1个工位抓靶结束！</source>
        <translation>第:%1個工位抓靶結束！</translation>
    </message>
    <message>
        <source>平台一抓靶错误处理被停止</source>
        <translation>平台一抓靶錯誤處理被停止</translation>
    </message>
    <message>
        <source>平台二抓靶错误处理被停止</source>
        <translation>平台二抓靶錯誤處理被停止</translation>
    </message>
    <message>
        <source>平台一继续抓靶</source>
        <translation>平台一繼續抓靶</translation>
    </message>
    <message>
        <source>平台二继续抓靶</source>
        <translation>平台二繼續抓靶</translation>
    </message>
    <message>
        <source>平台一跳过抓靶</source>
        <translation>平台一跳過抓靶</translation>
    </message>
    <message>
        <source>平台二跳过抓靶</source>
        <translation>平台二跳過抓靶</translation>
    </message>
    <message>
        <source>平台一重新摆片</source>
        <translation>平台一重新擺片</translation>
    </message>
    <message>
        <source>平台二重新摆片</source>
        <translation>平台二重新擺片</translation>
    </message>
    <message>
        <source>抓靶错误处理:0000</source>
        <translation>抓靶錯誤處理:0000</translation>
    </message>
    <message>
        <source>%1此处不加工</source>
        <translation>%1此處不加工</translation>
    </message>
    <message>
        <source>第%1块物料抓靶</source>
        <translation>第%1塊物料抓靶</translation>
    </message>
    <message>
        <source>平台二 =&gt;%1工位计算抓靶图像数据-&gt;旋转角度:%2°;中心偏移:(%3,%4)</source>
        <translation>平台二 =&gt;%1工位計算抓靶影像資料-&gt;旋轉角度:%2°;中心偏移:(%3,%4)</translation>
    </message>
    <message>
        <source>%1工位图像大小宽高:%2,%3</source>
        <translation>%1工位影像大小寬高:%2,%3</translation>
    </message>
    <message>
        <source>抓靶结果文件无法写入:%1 %2</source>
        <translation>抓靶結果檔案無法寫入:%1 %2</translation>
    </message>
    <message>
        <source>抓靶结果文件写入失败:%1 %2</source>
        <translation>抓靶結果檔案寫入失敗:%1 %2</translation>
    </message>
    <message>
        <source>写入失败:%1 %2</source>
        <translation>寫入失敗:%1 %2</translation>
    </message>
    <message>
        <source>测量数据:(%1) (%2)</source>
        <translation>量測資料:(%1) (%2)</translation>
    </message>
    <message>
        <source>%1创建成功!</source>
        <translation>%1建立成功!</translation>
    </message>
    <message>
        <source>%1创建失败!</source>
        <translation>%1建立失敗!</translation>
    </message>
    <message>
        <source>写入Mark%1.txt文件结束</source>
        <translation>寫入Mark%1.txt檔案結束</translation>
    </message>
    <message>
        <source>振镜%1 %2无效: 范围 %3, 网格 %4x%5, 点数 %6</source>
        <translation>振鏡%1 %2無效: 範圍 %3, 網格 %4x%5, 點數 %6</translation>
    </message>
    <message>
        <source>m_dstPolygon  的平台参数有误:%1 %2</source>
        <translation>m_dstPolygon  的平台參數有誤:%1 %2</translation>
    </message>
    <message>
        <source>getQtransform的平台参数有误:%1 %2</source>
        <translation>getQtransform的平台參數有誤:%1 %2</translation>
    </message>
    <message>
        <source>修改网格行高，当前排列方式1:%1 %2</source>
        <translation>修改網格行高，當前排列方式1:%1 %2</translation>
    </message>
    <message>
        <source>输入点 (%1,%2) (%3,%4) (%5,%6) (%7,%8)</source>
        <translation>輸入點 (%1,%2) (%3,%4) (%5,%6) (%7,%8)</translation>
    </message>
    <message>
        <source>平分线1角度 %1, 平分线2角度 %2</source>
        <translation>平分線1角度 %1, 平分線2角度 %2</translation>
    </message>
    <message>
        <source>定位点不足四个:%1 %2</source>
        <translation>定位點不足四個:%1 %2</translation>
    </message>
    <message>
        <source>旋转计算结果：fAngle：%1,fBadAngle：%2（ap 1-4:%3 %4 %5 %6)...</source>
        <translation>旋轉計算結果：fAngle：%1,fBadAngle：%2（ap 1-4:%3 %4 %5 %6)...</translation>
    </message>
    <message>
        <source>去掉差边平移计算结果[算法2]：%1 nAngleMaxNo=%2</source>
        <translation>去掉差邊平移計算結果[演算法2]：%1 nAngleMaxNo=%2</translation>
    </message>
    <message>
        <source>===========视觉定位结果：旋转角度%1度，平移量：(%2,%3)</source>
        <translation>===========視覺定位結果：旋轉角度%1度，平移量：(%2,%3)</translation>
    </message>
    <message>
        <source>实际四条边长度,底边:%1,右边:%2,顶边：%3,左边:%4</source>
        <translation>實際四條邊長度,底邊:%1,右邊:%2,頂邊：%3,左邊:%4</translation>
    </message>
    <message>
        <source>%1 飞行线程状态 %2</source>
        <translation>%1 飛行執行緒狀態 %2</translation>
    </message>
    <message>
        <source>振镜 %1 试刻完成 %2</source>
        <translation>振鏡 %1 試刻完成 %2</translation>
    </message>
    <message>
        <source>I%1读取失败, 不恢复: %2</source>
        <translation>I%1讀取失敗, 不恢復: %2</translation>
    </message>
    <message>
        <source>加工至:%1次，停止加工</source>
        <translation>加工至:%1次，停止加工</translation>
    </message>
    <message>
        <source>图形序号:%1,图层:%2不加工</source>
        <translation>圖形序號:%1,圖層:%2不加工</translation>
    </message>
    <message>
        <source>第%1mark点识别失败</source>
        <translation>第%1mark點識別失敗</translation>
    </message>
    <message>
        <source>文件&quot;%1&quot;写入失败</source>
        <translation>檔案&quot;%1&quot;寫入失敗</translation>
    </message>
    <message>
        <source>文件&quot;%1&quot;中%2个参数缺失或无法读取, 保留原值</source>
        <translation>檔案&quot;%1&quot;中%2個參數缺失或無法讀取, 保留原值</translation>
    </message>
    <message>
        <source>得到的内容:%1</source>
        <translation>得到的內容:%1</translation>
    </message>
    <message>
        <source>重新读取参数加工速度:%1</source>
        <translation>重新讀取參數加工速度:%1</translation>
    </message>
    <message>
        <source>重新读取参数加工模式:%1</source>
        <translation>重新讀取參數加工模式:%1</translation>
    </message>
    <message>
        <source>轴:%1开始回零</source>
        <translation>軸:%1開始回零</translation>
    </message>
    <message>
        <source>X轴有误!:%1</source>
        <translation>X軸有誤!:%1</translation>
    </message>
    <message>
        <source>Y轴有误!:%1</source>
        <translation>Y軸有誤!:%1</translation>
    </message>
    <message>
        <source>细分：%1,  pos:%2</source>
        <translation>細分：%1,  pos:%2</translation>
    </message>
    <message>
        <source>设置零点后:%1 %2</source>
        <translation>設定零點後:%1 %2</translation>
    </message>
    <message>
        <source>UserAxisControlManager::getAxisSubdivide 板卡错误! %1</source>
        <translation>UserAxisControlManager::getAxisSubdivide 板卡錯誤! %1</translation>
    </message>
    <message>
        <source>外部视觉标定已停止</source>
        <translation>外部視覺標定已停止</translation>
    </message>
    <message>
        <source>振镜测试范围:%1</source>
        <translation>振鏡測試範圍:%1</translation>
    </message>
</context>
<context>
    <name>MotorParaSettings</name>
    <message>
        <source>电机参数设置</source>
        <translation>電機參數設定</translation>
    </message>
    <message>
        <source>卡1-运行速度</source>
        <translation>卡1-執行速度</translation>
    </message>
    <message>
        <source>卡1-回限位速度</source>
        <translation>卡1-回限位速度</translation>
    </message>
    <message>
        <source>卡1-回零速度</source>
        <translation>卡1-回零速度</translation>
    </message>
    <message>
        <source>卡1-手动速度</source>
        <translation>卡1-手動速度</translation>
    </message>
    <message>
        <source>卡1-坐标系细分</source>
        <translation>卡1-座標系細分</translation>
    </message>
    <message>
        <source>卡1-加速度</source>
        <translation>卡1-加速度</translation>
    </message>
    <message>
        <source>卡2-运行速度</source>
        <translation>卡2-執行速度</translation>
    </message>
    <message>
        <source>卡2-回限位速度</source>
        <translation>卡2-回限位速度</translation>
    </message>
    <message>
        <source>卡2-回零速度</source>
        <translation>卡2-回零速度</translation>
    </message>
    <message>
        <source>卡2-手动速度</source>
        <translation>卡2-手動速度</translation>
    </message>
    <message>
        <source>卡2-坐标系细分</source>
        <translation>卡2-座標系細分</translation>
    </message>
    <message>
        <source>轴%1: </source>
        <translation>軸%1: </translation>
    </message>
    <message>
        <source>轴方向</source>
        <translation>軸方向</translation>
    </message>
    <message>
        <source>卡%1-轴%2反向</source>
        <translation>卡%1-軸%2反向</translation>
    </message>
    <message>
        <source>启用双驱</source>
        <translation>啟用雙驅</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>應用</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
</context>
<context>
    <name>MultipleProcessingDialog</name>
    <message>
        <source>钻孔工艺设置</source>
        <translation>鑽孔製程設定</translation>
    </message>
    <message>
        <source>加工模式</source>
        <translation>加工模式</translation>
    </message>
    <message>
        <source>振镜</source>
        <translation>振鏡</translation>
    </message>
    <message>
        <source>电机 + 振镜</source>
        <translation>馬達 + 振鏡</translation>
    </message>
    <message>
        <source>路径画圆</source>
        <translation>路徑畫圓</translation>
    </message>
    <message>
        <source>加工结束后</source>
        <translation>加工結束後</translation>
    </message>
    <message>
        <source>不移动</source>
        <translation>不移動</translation>
    </message>
    <message>
        <source>移动到起始点</source>
        <translation>移動到起始點</translation>
    </message>
    <message>
        <source>移动到上料点</source>
        <translation>移動到上料點</translation>
    </message>
    <message>
        <source>移动到下料点</source>
        <translation>移動到下料點</translation>
    </message>
    <message>
        <source>1次加工</source>
        <translation>1次加工</translation>
    </message>
    <message>
        <source>2次加工</source>
        <translation>2次加工</translation>
    </message>
    <message>
        <source>3次加工</source>
        <translation>3次加工</translation>
    </message>
    <message>
        <source>4次加工</source>
        <translation>4次加工</translation>
    </message>
    <message>
        <source>5次加工</source>
        <translation>5次加工</translation>
    </message>
    <message>
        <source>笔号</source>
        <translation>筆號</translation>
    </message>
    <message>
        <source>出光指令条数</source>
        <translation>出光指令條數</translation>
    </message>
    <message>
        <source>次数--</source>
        <translation>次數--</translation>
    </message>
    <message>
        <source>该层是否加工</source>
        <translation>該層是否加工</translation>
    </message>
    <message>
        <source>Z轴步进模式</source>
        <translation>Z軸步進模式</translation>
    </message>
    <message>
        <source>振镜头1</source>
        <translation>振鏡頭1</translation>
    </message>
    <message>
        <source>振镜头2</source>
        <translation>振鏡頭2</translation>
    </message>
    <message>
        <source>振镜头3</source>
        <translation>振鏡頭3</translation>
    </message>
    <message>
        <source>振镜头4</source>
        <translation>振鏡頭4</translation>
    </message>
    <message>
        <source>加工参数</source>
        <translation>加工參數</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>功率</source>
        <translation>功率</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>頻率</translation>
    </message>
    <message>
        <source>Q脉宽</source>
        <translation>Q脈寬</translation>
    </message>
    <message>
        <source>延时参数</source>
        <translation>延時參數</translation>
    </message>
    <message>
        <source>开光延时</source>
        <translation>開光延時</translation>
    </message>
    <message>
        <source>关光延时</source>
        <translation>關光延時</translation>
    </message>
    <message>
        <source>结束延时</source>
        <translation>結束延時</translation>
    </message>
    <message>
        <source>多边形延时</source>
        <translation>多邊形延時</translation>
    </message>
    <message>
        <source>跳转延时</source>
        <translation>跳轉延時</translation>
    </message>
    <message>
        <source>跳转速度</source>
        <translation>跳轉速度</translation>
    </message>
    <message>
        <source>Z轴参数</source>
        <translation>Z軸參數</translation>
    </message>
    <message>
        <source>使用Z轴螺旋加工</source>
        <translation>使用Z軸螺旋加工</translation>
    </message>
    <message>
        <source>回到起始点</source>
        <translation>回到起始點</translation>
    </message>
    <message>
        <source>加工起始高度</source>
        <translation>加工起始高度</translation>
    </message>
    <message>
        <source>加工结束高度</source>
        <translation>加工結束高度</translation>
    </message>
    <message>
        <source>Z轴移动速度</source>
        <translation>Z軸移動速度</translation>
    </message>
    <message>
        <source>标刻次数</source>
        <translation>標刻次數</translation>
    </message>
    <message>
        <source>起始位置</source>
        <translation>起始位置</translation>
    </message>
    <message>
        <source>给进高度</source>
        <translation>給進高度</translation>
    </message>
    <message>
        <source>总加工次数</source>
        <translation>總加工次數</translation>
    </message>
    <message>
        <source>抬升加工次数</source>
        <translation>抬升加工次數</translation>
    </message>
    <message>
        <source>起始角度</source>
        <translation>起始角度</translation>
    </message>
    <message>
        <source>累进角度</source>
        <translation>累進角度</translation>
    </message>
    <message>
        <source>平台运动参数</source>
        <translation>平臺運動參數</translation>
    </message>
    <message>
        <source>直线加速度:</source>
        <translation>直線加速度:</translation>
    </message>
    <message>
        <source>转弯加速度:</source>
        <translation>轉彎加速度:</translation>
    </message>
    <message>
        <source>目标速度:</source>
        <translation>目標速度:</translation>
    </message>
    <message>
        <source>线宽:</source>
        <translation>線寬:</translation>
    </message>
    <message>
        <source>路径画圆参数</source>
        <translation>路徑畫圓參數</translation>
    </message>
    <message>
        <source>图形跳转速度</source>
        <translation>圖形跳轉速度</translation>
    </message>
    <message>
        <source>画圆间距</source>
        <translation>畫圓間距</translation>
    </message>
    <message>
        <source>振镜宽度</source>
        <translation>振鏡寬度</translation>
    </message>
    <message>
        <source>分块宽度</source>
        <translation>分塊寬度</translation>
    </message>
    <message>
        <source>振镜高度</source>
        <translation>振鏡高度</translation>
    </message>
    <message>
        <source>分块高度</source>
        <translation>分塊高度</translation>
    </message>
    <message>
        <source>获取数据</source>
        <translation>讀取資料</translation>
    </message>
    <message>
        <source>数据规划</source>
        <translation>資料規劃</translation>
    </message>
    <message>
        <source>复制参数</source>
        <translation>複製參數</translation>
    </message>
    <message>
        <source>粘贴参数</source>
        <translation>貼上參數</translation>
    </message>
    <message>
        <source>应用全部振镜头</source>
        <translation>應用全部振鏡頭</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>“保存”把参数存入本机的设置, 下次启动仍在。图纸的参数在保存图纸时 (文件 › 另存为...) 存入图纸旁的 .ini 文件, 打开图纸时读回, 取代本机的参数。</source>
        <translation>“儲存”把參數存入本機的設定, 下次啟動仍在。圖紙的參數在儲存圖紙時 (檔案 › 另存新檔...) 存入圖紙旁的 .ini 檔案, 開啟圖紙時讀回, 取代本機的參數。</translation>
    </message>
</context>
<context>
    <name>OptimSettingDialog</name>
    <message>
        <source>优化设置</source>
        <translation>最佳化設定</translation>
    </message>
    <message>
        <source>自动样条转多段</source>
        <translation>自動樣條轉多段</translation>
    </message>
    <message>
        <source>样条精度</source>
        <translation>樣條精度</translation>
    </message>
    <message>
        <source>自动删除重复线</source>
        <translation>自動刪除重複線</translation>
    </message>
    <message>
        <source>重复线精度</source>
        <translation>重複線精度</translation>
    </message>
    <message>
        <source>自动合并相连线</source>
        <translation>自動合併相連線</translation>
    </message>
    <message>
        <source>合并精度</source>
        <translation>合併精度</translation>
    </message>
    <message>
        <source>自动删除微小图形</source>
        <translation>自動刪除微小圖形</translation>
    </message>
    <message>
        <source>微小尺寸</source>
        <translation>微小尺寸</translation>
    </message>
    <message>
        <source>图形选中虚线显示</source>
        <translation>圖形選中虛線顯示</translation>
    </message>
    <message>
        <source>点击图形外取消全部</source>
        <translation>點選圖形外取消全部</translation>
    </message>
    <message>
        <source>倒圆/释放角精度：</source>
        <translation>倒圓/釋放角精度：</translation>
    </message>
    <message>
        <source>数据转换精度：</source>
        <translation>資料轉換精度：</translation>
    </message>
</context>
<context>
    <name>OvShell</name>
    <message>
        <source>加工正在进行, 是否停止加工并退出?</source>
        <translation>加工正在進行, 是否停止加工並退出?</translation>
    </message>
</context>
<context>
    <name>PLCConnectDialog</name>
    <message>
        <source>配置参数</source>
        <translation>配置參數</translation>
    </message>
    <message>
        <source>读码器连接测试</source>
        <translation>讀碼器連線測試</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>位址</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>埠</translation>
    </message>
    <message>
        <source>% 读码光源</source>
        <translation>% 讀碼光源</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>連線</translation>
    </message>
    <message>
        <source>读码校验</source>
        <translation>讀碼校驗</translation>
    </message>
    <message>
        <source>屏蔽</source>
        <translation>遮蔽</translation>
    </message>
    <message>
        <source>exCam.txt:</source>
        <translation>exCam.txt:</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>重設</translation>
    </message>
    <message>
        <source>PLC连接测试</source>
        <translation>PLC連線測試</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>傳送</translation>
    </message>
    <message>
        <source>tcp通讯信息: </source>
        <translation>tcp通訊資訊: </translation>
    </message>
    <message>
        <source>旋转图像测试</source>
        <translation>旋轉影像測試</translation>
    </message>
    <message>
        <source>PLC地址读取</source>
        <translation>PLC位址讀取</translation>
    </message>
    <message>
        <source>PLC地址</source>
        <translation>PLC位址</translation>
    </message>
</context>
<context>
    <name>ParameterLibraryDialog</name>
    <message>
        <source>标刻参数库</source>
        <translation>標刻參數庫</translation>
    </message>
    <message>
        <source>参数库</source>
        <translation>參數庫</translation>
    </message>
    <message>
        <source>当前参数另存为</source>
        <translation>目前參數另存為</translation>
    </message>
    <message>
        <source>删除被选择参数</source>
        <translation>刪除被選擇參數</translation>
    </message>
    <message>
        <source>参数设为默认值</source>
        <translation>參數設為預設值</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>PlcCuttingThread1</name>
    <message>
        <source>超出切割范围,不允许加工!</source>
        <translation>超出切割範圍,不允許加工!</translation>
    </message>
</context>
<context>
    <name>PlcPollingThread</name>
    <message>
        <source>是否启用PLC自动化控制模式?注意操作安全!</source>
        <translation>是否啟用PLC自動化控制模式?注意操作安全!</translation>
    </message>
</context>
<context>
    <name>PowerFreqDialog</name>
    <message>
        <source>功率-频率设置</source>
        <translation>功率-頻率設定</translation>
    </message>
    <message>
        <source>启用频率必须同时启用功率!</source>
        <translation>啟用頻率必須同時啟用功率!</translation>
    </message>
    <message>
        <source>启用功率</source>
        <translation>啟用功率</translation>
    </message>
    <message>
        <source>启用频率</source>
        <translation>啟用頻率</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>PowerMappingDialog</name>
    <message>
        <source>功率映射</source>
        <translation>功率映射</translation>
    </message>
    <message>
        <source>功率(%)</source>
        <translation>功率(%)</translation>
    </message>
    <message>
        <source>实际比例(%)</source>
        <translation>實際比例(%)</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ProcessProgressDialog</name>
    <message>
        <source>进度</source>
        <translation>進度</translation>
    </message>
    <message>
        <source>引线检查中，请稍等 </source>
        <translation>引線檢查中，請稍等 </translation>
    </message>
    <message>
        <source>引线修复中，请稍等 </source>
        <translation>引線修復中，請稍等 </translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>RadiouRectangle</name>
    <message>
        <source>圆角矩形</source>
        <translation>圓角矩形</translation>
    </message>
    <message>
        <source>矩形中心</source>
        <translation>矩形中心</translation>
    </message>
    <message>
        <source>宽度:</source>
        <translation>寬度:</translation>
    </message>
    <message>
        <source>高度:</source>
        <translation>高度:</translation>
    </message>
    <message>
        <source>圆角半径:</source>
        <translation>圓角半徑:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>SQLiteList</name>
    <message>
        <source>OVScan日志数据库打开失败.</source>
        <translation>OVScan日誌資料庫開啟失敗.</translation>
    </message>
    <message>
        <source>初始密码</source>
        <translation>初始密碼</translation>
    </message>
    <message>
        <source>请设置%1的初始密码:</source>
        <translation>請設定%1的初始密碼:</translation>
    </message>
    <message>
        <source>保存表格</source>
        <translation>儲存表格</translation>
    </message>
    <message>
        <source>csv File(*.csv)</source>
        <translation>CSV 檔案 (*.csv)</translation>
    </message>
    <message>
        <source>数据库文件导出失败！</source>
        <translation>資料庫檔案匯出失敗！</translation>
    </message>
    <message>
        <source>管理员</source>
        <translation>管理員</translation>
    </message>
    <message>
        <source>技术员</source>
        <translation>技術員</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>操作員</translation>
    </message>
    <message>
        <source>请再次输入%1的初始密码:</source>
        <translation>請再次輸入%1的初始密碼:</translation>
    </message>
    <message>
        <source>两次输入的密码不一致，请重新输入。</source>
        <translation>兩次輸入的密碼不一致，請重新輸入。</translation>
    </message>
</context>
<context>
    <name>SeekErrorDialog</name>
    <message>
        <source>抓靶异常</source>
        <translation>抓靶異常</translation>
    </message>
    <message>
        <source>抓靶失败，请选择处理方式</source>
        <translation>抓靶失敗，請選擇處理方式</translation>
    </message>
    <message>
        <source>继续抓靶</source>
        <translation>繼續抓靶</translation>
    </message>
    <message>
        <source>跳过抓靶</source>
        <translation>跳過抓靶</translation>
    </message>
    <message>
        <source>重新摆片</source>
        <translation>重新擺片</translation>
    </message>
    <message>
        <source>取走料片</source>
        <translation>取走料片</translation>
    </message>
</context>
<context>
    <name>StatusIOCard1Dialog</name>
    <message>
        <source>IO状态</source>
        <translation>IO狀態</translation>
    </message>
</context>
<context>
    <name>StatusIOCardSetDialog</name>
    <message>
        <source>输出IO设置</source>
        <translation>輸出IO設定</translation>
    </message>
    <message>
        <source>启用吹气</source>
        <translation>啟用吹氣</translation>
    </message>
</context>
<context>
    <name>StatusIODialog</name>
    <message>
        <source>IO状态</source>
        <translation>IO狀態</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>急停</source>
        <translation>急停</translation>
    </message>
    <message>
        <source>PLC就位</source>
        <translation>PLC就位</translation>
    </message>
    <message>
        <source>红灯</source>
        <translation>紅燈</translation>
    </message>
    <message>
        <source>黄灯</source>
        <translation>黃燈</translation>
    </message>
    <message>
        <source>绿灯</source>
        <translation>綠燈</translation>
    </message>
    <message>
        <source>蜂鸣</source>
        <translation>蜂鳴</translation>
    </message>
    <message>
        <source>吸附</source>
        <translation>吸附</translation>
    </message>
    <message>
        <source>吹气</source>
        <translation>吹氣</translation>
    </message>
    <message>
        <source>PLC到位</source>
        <translation>PLC到位</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>輸入</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>輸出</translation>
    </message>
</context>
<context>
    <name>SystemParameterDialog</name>
    <message>
        <source>系统设置</source>
        <translation>系統設定</translation>
    </message>
    <message>
        <source>常规</source>
        <translation>常規</translation>
    </message>
    <message>
        <source>坐标显示</source>
        <translation>座標顯示</translation>
    </message>
    <message>
        <source>关于软件</source>
        <translation>關於軟體</translation>
    </message>
    <message>
        <source>水平粘贴偏移</source>
        <translation>水平貼上偏移</translation>
    </message>
    <message>
        <source>毫米</source>
        <translation>毫米</translation>
    </message>
    <message>
        <source>垂直粘贴偏移</source>
        <translation>垂直貼上偏移</translation>
    </message>
    <message>
        <source>视觉类型</source>
        <translation>視覺類型</translation>
    </message>
    <message>
        <source>内部视觉</source>
        <translation>內部視覺</translation>
    </message>
    <message>
        <source>外部视觉</source>
        <translation>外部視覺</translation>
    </message>
    <message>
        <source>钻孔模式</source>
        <translation>鑽孔模式</translation>
    </message>
    <message>
        <source>模式1</source>
        <translation>模式1</translation>
    </message>
    <message>
        <source>模式2</source>
        <translation>模式2</translation>
    </message>
    <message>
        <source>坐标类型</source>
        <translation>座標類型</translation>
    </message>
    <message>
        <source>相对坐标</source>
        <translation>相對座標</translation>
    </message>
    <message>
        <source>机械坐标</source>
        <translation>機械座標</translation>
    </message>
    <message>
        <source>自定义软件名:</source>
        <translation>自定義軟體名:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>UserCardControlManager</name>
    <message>
        <source>connect failed!</source>
        <translation>連線失敗!</translation>
    </message>
    <message>
        <source>确定是否设置零点</source>
        <translation>確定是否設定零點</translation>
    </message>
</context>
<context>
    <name>UserMccControlManager</name>
    <message>
        <source>温度报警或未打开电源</source>
        <translation>溫度警報或未開啟電源</translation>
    </message>
    <message>
        <source>正常运行</source>
        <translation>正常執行</translation>
    </message>
    <message>
        <source>反激光报警</source>
        <translation>反雷射警報</translation>
    </message>
    <message>
        <source>系统故障</source>
        <translation>系統故障</translation>
    </message>
    <message>
        <source>电源供电异常</source>
        <translation>電源供電異常</translation>
    </message>
    <message>
        <source>激光器自检中，未准备好</source>
        <translation>雷射器自檢中，未準備好</translation>
    </message>
    <message>
        <source>保留1</source>
        <translation>保留1</translation>
    </message>
    <message>
        <source>保留2</source>
        <translation>保留2</translation>
    </message>
    <message>
        <source>激光器%1%2!</source>
        <translation>雷射器%1%2!</translation>
    </message>
</context>
<context>
    <name>VisionViewDialog</name>
    <message>
        <source>相机</source>
        <translation>相機</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>试刻</source>
        <translation>試刻</translation>
    </message>
    <message>
        <source>基本参数</source>
        <translation>基本參數</translation>
    </message>
    <message>
        <source>高级参数</source>
        <translation>進階參數</translation>
    </message>
    <message>
        <source>识别方式</source>
        <translation>識別方式</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>圓</translation>
    </message>
    <message>
        <source>十字</source>
        <translation>十字</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>图像中心</source>
        <translation>影像中心</translation>
    </message>
    <message>
        <source>线</source>
        <translation>線</translation>
    </message>
    <message>
        <source>当前模板名:</source>
        <translation>目前模板名:</translation>
    </message>
    <message>
        <source>删除当前模型</source>
        <translation>刪除目前模型</translation>
    </message>
    <message>
        <source>创建新模型</source>
        <translation>建立新模型</translation>
    </message>
    <message>
        <source>直径: </source>
        <translation>直徑: </translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>长度: </source>
        <translation>長度: </translation>
    </message>
    <message>
        <source>线宽: </source>
        <translation>線寬: </translation>
    </message>
    <message>
        <source>识别参数</source>
        <translation>辨識參數</translation>
    </message>
    <message>
        <source>视频图像参数</source>
        <translation>視訊影像參數</translation>
    </message>
    <message>
        <source>容差</source>
        <translation>容差</translation>
    </message>
    <message>
        <source>曝光</source>
        <translation>曝光</translation>
    </message>
    <message>
        <source>伽马</source>
        <translation>伽瑪</translation>
    </message>
    <message>
        <source>横</source>
        <translation>橫</translation>
    </message>
    <message>
        <source>竖</source>
        <translation>豎</translation>
    </message>
    <message>
        <source>外部光源1</source>
        <translation>外部光源1</translation>
    </message>
    <message>
        <source>相机旋转: </source>
        <translation>相機旋轉: </translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>水平镜像</source>
        <translation>水平鏡像</translation>
    </message>
    <message>
        <source>垂直镜像</source>
        <translation>垂直鏡像</translation>
    </message>
    <message>
        <source>相机分辨率</source>
        <translation>相機解析度</translation>
    </message>
    <message>
        <source>图像宽度:</source>
        <translation>影像寬度:</translation>
    </message>
    <message>
        <source>图像高度:</source>
        <translation>影像高度:</translation>
    </message>
    <message>
        <source>像素比: </source>
        <translation>像素比: </translation>
    </message>
    <message>
        <source>pix/mm</source>
        <translation>pix/mm</translation>
    </message>
    <message>
        <source>X偏移: </source>
        <translation>X偏移: </translation>
    </message>
    <message>
        <source>Y偏移: </source>
        <translation>Y偏移: </translation>
    </message>
    <message>
        <source>平台稳定时间: </source>
        <translation>平台穩定時間: </translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>图像识别时间: </source>
        <translation>影像識別時間: </translation>
    </message>
    <message>
        <source>清晰位置: </source>
        <translation>清晰位置: </translation>
    </message>
    <message>
        <source>获取当前</source>
        <translation>取得目前</translation>
    </message>
    <message>
        <source>计算像素比</source>
        <translation>計算像素比</translation>
    </message>
    <message>
        <source>计算偏移量</source>
        <translation>計算偏移量</translation>
    </message>
    <message>
        <source>获取当前位置</source>
        <translation>取得目前位置</translation>
    </message>
    <message>
        <source>纵向测试</source>
        <translation>縱向測試</translation>
    </message>
    <message>
        <source>试刻图形</source>
        <translation>試刻圖形</translation>
    </message>
    <message>
        <source>圆形</source>
        <translation>圓形</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>点击图像移动平台</source>
        <translation>點擊影像移動平台</translation>
    </message>
    <message>
        <source>显示刻度尺</source>
        <translation>顯示刻度尺</translation>
    </message>
    <message>
        <source>   使用图像轮廓生成图形</source>
        <translation>   使用影像輪廓產生圖形</translation>
    </message>
    <message>
        <source>显示定位结果参数</source>
        <translation>顯示定位結果參數</translation>
    </message>
    <message>
        <source>相机重连</source>
        <translation>相機重連</translation>
    </message>
    <message>
        <source>打开图片</source>
        <translation>開啟圖片</translation>
    </message>
    <message>
        <source>默认视图</source>
        <translation>預設視圖</translation>
    </message>
    <message>
        <source>保存参数</source>
        <translation>儲存參數</translation>
    </message>
    <message>
        <source>到清晰位置</source>
        <translation>到清晰位置</translation>
    </message>
    <message>
        <source>到相机零点</source>
        <translation>到相機零點</translation>
    </message>
    <message>
        <source>设置相机零点</source>
        <translation>設定相機零點</translation>
    </message>
    <message>
        <source>相机到振镜</source>
        <translation>相機到振鏡</translation>
    </message>
    <message>
        <source>到当前位置</source>
        <translation>到目前位置</translation>
    </message>
    <message>
        <source>振镜到相机</source>
        <translation>振鏡到相機</translation>
    </message>
    <message>
        <source>相机品牌: </source>
        <translation>相機品牌: </translation>
    </message>
    <message>
        <source>海康</source>
        <translation>海康</translation>
    </message>
    <message>
        <source>大恒</source>
        <translation>大恆</translation>
    </message>
    <message>
        <source>HexSight建模</source>
        <translation>HexSight建模</translation>
    </message>
    <message>
        <source>工位偏移</source>
        <translation>工位偏移</translation>
    </message>
    <message>
        <source>平台%1-%2号工位偏移</source>
        <translation>平台%1-%2號工位偏移</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>讀取</translation>
    </message>
    <message>
        <source>定点移动</source>
        <translation>定點移動</translation>
    </message>
    <message>
        <source>移动平台到此位置</source>
        <translation>移動平台到此位置</translation>
    </message>
    <message>
        <source>移动相机到此位置</source>
        <translation>移動相機到此位置</translation>
    </message>
</context>
<context>
    <name>WorkParamSetting</name>
    <message>
        <source>振镜加工参数设置</source>
        <translation>振鏡加工參數設定</translation>
    </message>
    <message>
        <source>连续模式</source>
        <translation>連續模式</translation>
    </message>
    <message>
        <source>步进模式</source>
        <translation>步進模式</translation>
    </message>
    <message>
        <source>定高模式</source>
        <translation>定高模式</translation>
    </message>
    <message>
        <source>起始位置:</source>
        <translation>起始位置:</translation>
    </message>
    <message>
        <source>进给高度:</source>
        <translation>進給高度:</translation>
    </message>
    <message>
        <source>进给速度:</source>
        <translation>進給速度:</translation>
    </message>
    <message>
        <source>Z轴焦点:</source>
        <translation>Z軸焦點:</translation>
    </message>
    <message>
        <source>加工次数:</source>
        <translation>加工次數:</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>讀取</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ZCalibrationDialog</name>
    <message>
        <source>Z轴动态聚焦</source>
        <translation>Z軸動態聚焦</translation>
    </message>
    <message>
        <source>Z轴补偿</source>
        <translation>Z軸補償</translation>
    </message>
    <message>
        <source>最小值(中心点):</source>
        <translation>最小值(中心點):</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>最大值:</source>
        <translation>最大值:</translation>
    </message>
    <message>
        <source>同步延时:</source>
        <translation>同步延時:</translation>
    </message>
    <message>
        <source>us</source>
        <translation>us</translation>
    </message>
    <message>
        <source>标刻参数</source>
        <translation>標刻參數</translation>
    </message>
    <message>
        <source>能量:</source>
        <translation>能量:</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>频率:</source>
        <translation>頻率:</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>kHz</translation>
    </message>
    <message>
        <source>测试矩形边长:</source>
        <translation>測試矩形邊長:</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>填充间距:</source>
        <translation>填充間距:</translation>
    </message>
    <message>
        <source>速度:</source>
        <translation>速度:</translation>
    </message>
    <message>
        <source>mm/s</source>
        <translation>mm/s</translation>
    </message>
    <message>
        <source>补偿值:</source>
        <translation>補償值:</translation>
    </message>
    <message>
        <source>计算初始值</source>
        <translation>計算初始值</translation>
    </message>
    <message>
        <source>增量修改</source>
        <translation>增量修改</translation>
    </message>
    <message>
        <source>增量:</source>
        <translation>增量:</translation>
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
        <translation>測試選擇點</translation>
    </message>
    <message>
        <source>测试所有</source>
        <translation>測試所有</translation>
    </message>
    <message>
        <source>测试中心点</source>
        <translation>測試中心點</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>同步修改四个轴的数据</source>
        <translation>同步修改四個軸的資料</translation>
    </message>
    <message>
        <source>使用校正网格数据</source>
        <translation>使用校正網格資料</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>序號</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ZeroingDialog</name>
    <message>
        <source>回零中...</source>
        <translation>回原點中...</translation>
    </message>
    <message>
        <source>停止回零</source>
        <translation>停止回原點</translation>
    </message>
</context>
<context>
    <name>feedingDialog</name>
    <message>
        <source>平台参数</source>
        <translation>平台參數</translation>
    </message>
    <message>
        <source>Y1轴加工起点坐标</source>
        <translation>Y1軸加工起點座標</translation>
    </message>
    <message>
        <source>Y2轴加工起点坐标</source>
        <translation>Y2軸加工起點座標</translation>
    </message>
    <message>
        <source>Y1 Z轴原点坐标</source>
        <translation>Y1 Z軸原點座標</translation>
    </message>
    <message>
        <source>Y2 Z轴原点坐标</source>
        <translation>Y2 Z軸原點座標</translation>
    </message>
    <message>
        <source>上料坐标</source>
        <translation>上料座標</translation>
    </message>
    <message>
        <source>下料坐标</source>
        <translation>下料座標</translation>
    </message>
    <message>
        <source>平台一砸角坐标</source>
        <translation>平台一砸角座標</translation>
    </message>
    <message>
        <source>平台二砸角坐标</source>
        <translation>平台二砸角座標</translation>
    </message>
    <message>
        <source>NG料坐标</source>
        <translation>NG料座標</translation>
    </message>
    <message>
        <source>抓靶异常点</source>
        <translation>抓靶異常點</translation>
    </message>
    <message>
        <source>平台一废料坐标</source>
        <translation>平台一廢料座標</translation>
    </message>
    <message>
        <source>平台二废料坐标</source>
        <translation>平台二廢料座標</translation>
    </message>
    <message>
        <source>平台一NG料坐标</source>
        <translation>平台一NG料座標</translation>
    </message>
    <message>
        <source>平台二NG料坐标</source>
        <translation>平台二NG料座標</translation>
    </message>
    <message>
        <source>清洁</source>
        <translation>清潔</translation>
    </message>
    <message>
        <source>Y1起点</source>
        <translation>Y1起點</translation>
    </message>
    <message>
        <source>Y1终点</source>
        <translation>Y1終點</translation>
    </message>
    <message>
        <source>Y2起点</source>
        <translation>Y2起點</translation>
    </message>
    <message>
        <source>Y2终点</source>
        <translation>Y2終點</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>讀取</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>清洁参数</source>
        <translation>清潔參數</translation>
    </message>
    <message>
        <source>清洁速度</source>
        <translation>清潔速度</translation>
    </message>
    <message>
        <source>mm/s</source>
        <translation>mm/s</translation>
    </message>
    <message>
        <source>清洁次数</source>
        <translation>清潔次數</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
</TS>
