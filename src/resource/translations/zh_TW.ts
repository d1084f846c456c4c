<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>AdminDoalog</name>
    <message>
        <source>登录</source>
        <translation>登錄</translation>
    </message>
    <message>
        <source>密码输入错误！</source>
        <translation>密碼輸入錯誤！</translation>
    </message>
    <message>
        <source>用户密码修改成功，请重新登录！</source>
        <translation>用戶密碼修改成功，請重新登錄！</translation>
    </message>
    <message>
        <source>不能修改用户密码！</source>
        <translation>不能修改用戶密碼！</translation>
    </message>
    <message>
        <source>用户名:</source>
        <translation>用戶名:</translation>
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
    <name>KContourView</name>
    <message>
        <source>轮廓模型数据库打开失败 </source>
        <translation>輪廓模型數據庫打開失敗 </translation>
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
        <source>轮廓模型数据库语句失败: </source>
        <translation>輪廓模型數據庫語句失敗: </translation>
    </message>
    <message>
        <source>轮廓模型保存失败: </source>
        <translation>輪廓模型保存失敗: </translation>
    </message>
    <message>
        <source>轮廓模型删除失败: </source>
        <translation>輪廓模型刪除失敗: </translation>
    </message>
</context>
<context>
    <name>KVisionView</name>
    <message>
        <source>视觉参数文件已损坏，原文件已保存为 </source>
        <translation>視覺參數文件已損壞，原文件已保存為 </translation>
    </message>
    <message>
        <source>视觉参数文件已损坏，无法保存副本 </source>
        <translation>視覺參數文件已損壞，無法保存副本 </translation>
    </message>
    <message>
        <source>视觉参数保存失败: </source>
        <translation>視覺參數保存失敗: </translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>打開文件</translation>
    </message>
    <message>
        <source>图片打开失败</source>
        <translation>圖片打開失敗</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>保存圖片</translation>
    </message>
    <message>
        <source>图片保存失败: </source>
        <translation>圖片保存失敗: </translation>
    </message>
    <message>
        <source>视觉循环未能按时结束</source>
        <translation>視覺循環未能按時結束</translation>
    </message>
    <message>
        <source>未知的相机类型: </source>
        <translation>未知的相機類型: </translation>
    </message>
</context>
<context>
    <name>KAdapterHS</name>
    <message>
        <source>模型尺寸参数不能为0！</source>
        <translation>模型尺寸參數不能為0！</translation>
    </message>
    <message>
        <source>识别失败!</source>
        <translation>識別失敗!</translation>
    </message>
    <message>
        <source>模型文件保存失败: </source>
        <translation>模型文件保存失敗: </translation>
    </message>
</context>
<context>
    <name>KModelSearcher</name>
    <message>
        <source>无法识别!</source>
        <translation>無法識別!</translation>
    </message>
</context>
</TS>
