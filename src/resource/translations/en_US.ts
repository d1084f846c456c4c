<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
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
    <name>KContourView</name>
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
        <source>轮廓模型数据库语句失败: </source>
        <translation>A statement of the contour model database failed: </translation>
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
        <source>视觉循环未能按时结束</source>
        <translation>The vision loop did not end in time</translation>
    </message>
    <message>
        <source>未知的相机类型: </source>
        <translation>Unknown camera type: </translation>
    </message>
</context>
<context>
    <name>KAdapterHS</name>
    <message>
        <source>模型尺寸参数不能为0！</source>
        <translation>The model size must not be 0!</translation>
    </message>
    <message>
        <source>识别失败!</source>
        <translation>Recognition failed!</translation>
    </message>
    <message>
        <source>模型文件保存失败: </source>
        <translation>The model file could not be saved: </translation>
    </message>
</context>
<context>
    <name>KModelSearcher</name>
    <message>
        <source>无法识别!</source>
        <translation>Cannot recognise!</translation>
    </message>
</context>
</TS>
